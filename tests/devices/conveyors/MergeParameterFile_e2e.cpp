// The device-parameter file of the merges and the cross conveyors: which settings it writes for
// each kind, in which order, and that a file written from one model sets them on another.
#include "data/ParameterFile.h"
#include "devices/conveyors/GLCrossConveyer.h"
#include "devices/conveyors/GLLRMergeConveyer2.h"
#include "devices/conveyors/GLMergeConveyer.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "kernel/MessageParam.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "resources/generator/ModelBuilder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// The names the file writes for the element, a group's members as "Group.Member", in order.
std::vector<std::string> Names(CGLElement* pElement)
{
    CXmlParameterFile file;
    std::vector<std::string> names;
    for (const CGLElementParamProperty* p : file.GetPropertyList(pElement))
    {
        if (p == nullptr)
            continue;
        if (!p->IsPropertyGroup())
        {
            names.push_back(p->GetName());
            continue;
        }
        for (const CGLElementParamProperty* pMember :
             static_cast<const CGLElementParamPropertyGroup*>(p)->GetChildren())
            names.push_back(p->GetName() + "." + pMember->GetName());
    }
    return names;
}

std::vector<std::string> Only(const std::vector<std::string>& names, const std::string& strPrefix)
{
    std::vector<std::string> out;
    for (const std::string& s : names)
        if (s.rfind(strPrefix, 0) == 0)
            out.push_back(s);
    return out;
}

bool Has(const std::vector<std::string>& names, const std::string& str)
{
    for (const std::string& s : names)
        if (s == str)
            return true;
    return false;
}

// The place of str in names (names.size() when absent).
std::size_t Place(const std::vector<std::string>& names, const std::string& str)
{
    std::size_t i = 0;
    while (i < names.size() && names[i] != str)
        ++i;
    return i;
}
} // namespace

TEST(MergeParameterFile, EachMergeWritesItsLengthsPointsAndAngleUnderDimention)
{
    CQoremuDoc doc;
    CModelBuilder b(doc);
    auto* pRight = b.CreateAs<CGLMergeConveyer>("CGLMergeConveyer", "RIGHT_MERGE_", 0.0f, 0.0f);
    auto* pBoth = b.CreateAs<CGLMergeConveyer>("CGLMergeConveyer", "MERGE_", 5.0f, 0.0f);
    pBoth->SetRightLeft(3);
    CGLElement* pLR = b.Create("CGLLRMergeConveyer", "LR_MERGE_", 10.0f, 0.0f);
    CGLElement* pY = b.Create("CGLLRMergeConveyer2", "Y_MERGE_", 15.0f, 0.0f);

    struct SCase
    {
        CGLElement* pElement;
        std::vector<std::string> dimention;
        bool bColor3;
    };
    const SCase aCases[] = {
        {pRight,
         {"Dimention.Length", "Dimention.Length_2", "Dimention.Height", "Dimention.Width",
          "Dimention.BranchLength", "Dimention.Main_StopPosition", "Dimention.Branch_StopPosition",
          "Dimention.Main_SensorPosition", "Dimention.Branch_SensorPosition", "Dimention.Angle"},
         false},
        {pBoth,
         {"Dimention.Length", "Dimention.Length_2", "Dimention.Height", "Dimention.Width",
          "Dimention.BranchLength", "Dimention.BranchLength2", "Dimention.Main_StopPosition",
          "Dimention.R_StopPosition", "Dimention.L_StopPosition", "Dimention.Main_SensorPosition",
          "Dimention.R_SensorPosition", "Dimention.L_SensorPosition", "Dimention.Angle"},
         true},
        {pLR,
         {"Dimention.Length", "Dimention.Length_2", "Dimention.Height", "Dimention.Width",
          "Dimention.BranchLength"},
         false},
        {pY,
         {"Dimention.OutputLength", "Dimention.InputLength", "Dimention.InputLength_2",
          "Dimention.Height", "Dimention.Width"},
         false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pElement->m_strName);
        const std::vector<std::string> names = Names(c.pElement);
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.front(), c.dimention.front()); // the group comes first
        EXPECT_EQ(Only(names, "Dimention."), c.dimention);
        EXPECT_FALSE(Has(names, "BarCode"));
        EXPECT_EQ(Has(names, "Color3.R"), c.bColor3);
        EXPECT_EQ(Has(names, "Color4.R"), c.bColor3);
        if (c.bColor3)
        {
            EXPECT_EQ(Place(names, "Color4.R"), Place(names, "Color3.B") + 1);
        }
        EXPECT_EQ(Place(names, "Form2"), Place(names, "Form") + 1);
        EXPECT_EQ(Place(names, "Form3"), Place(names, "Form2") + 1);
        EXPECT_TRUE(Has(names, "Arrow"));
        EXPECT_EQ(names.back(), "Legs");
    }
    // The file's Length of the left/right merge is its main inlet, while the name Length of its
    // class list is the outlet.
    auto* pLRMerge = static_cast<CGLLRMergeConveyer*>(pLR);
    pLRMerge->SetMainInletLength(1.25f);
    pLRMerge->SetOutletLength(0.75f);
    {
        CXmlParameterFile file;
        const CPropertyList& list = file.GetPropertyList(pLR);
        ASSERT_EQ(list.Find("Dimention"), 0);
        const auto* pDim = static_cast<const CGLElementParamPropertyGroup*>(list.GetAt(0));
        const CGLElementParamProperty* pLength = pDim->GetChildren().GetAt(0);
        ASSERT_NE(pLength, nullptr);
        EXPECT_EQ(pLength->GetName(), "Length");
        EXPECT_FLOAT_EQ(std::stof(pLength->ToString(pLR, -1)), 1.25f);
    }
    CMessageParam value;
    ASSERT_EQ(pLR->GetValue("Length", value), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(value.GetDouble()), 0.75f);

    // The left/right merges write their stop and sensor points and the angle outside the group.
    for (CGLElement* p : {pLR, pY})
    {
        const std::vector<std::string> names = Names(p);
        for (const char* psz :
             {"R_StopPosition", "L_StopPosition", "R_SensorPosition", "L_SensorPosition", "Angle"})
            EXPECT_TRUE(Has(names, psz)) << p->m_strName << " " << psz;
    }
}

TEST(MergeParameterFile, AFileWrittenFromOneModelSetsTheMergesOfAnother)
{
    CScopedMessageRecorder messages;
    auto build = [](CQoremuDoc& doc)
    {
        CModelBuilder b(doc);
        auto* pMerge = b.CreateAs<CGLMergeConveyer>("CGLMergeConveyer", "MERGE_", 0.0f, 0.0f);
        pMerge->SetRightLeft(3);
        auto* pY = b.CreateAs<CGLLRMergeConveyer2>("CGLLRMergeConveyer2", "Y_MERGE_", 6.0f, 0.0f);
        return std::make_pair(pMerge, pY);
    };
    CQoremuDoc source;
    auto [pMerge, pY] = build(source);
    pMerge->SetMainLength(1.7f);
    pMerge->SetOutletLength(1.3f);
    pMerge->SetBranchLength2(2.1f);
    pMerge->SetBranchStopPosition2(-0.35f);
    pMerge->SetBranchSensorPosition2(-0.55f);
    pMerge->SetBranchAngle2(60.0f);
    pMerge->SetColor4G(0.25f);
    pMerge->SetForm3(2);
    pMerge->SetLegs(0);
    pY->SetOutletLength(1.6f);
    pY->SetBranchInletLength(2.4f);
    pY->SetMainStopPosition(-0.15f);
    pY->SetForm2(1);
    const std::string strPath = qpath::CreateTempFolder("merge-parameters") + "/Merges.xml";
    ASSERT_TRUE(SaveModelDeviceParameters(source, strPath));

    CQoremuDoc target;
    auto [pMerge2, pY2] = build(target);
    ASSERT_TRUE(LoadModelDeviceParameters(target, strPath));
    EXPECT_FLOAT_EQ(pMerge2->GetMainLength(), 1.7f);
    EXPECT_FLOAT_EQ(pMerge2->GetOutletLength(), 1.3f);
    EXPECT_FLOAT_EQ(pMerge2->GetBranchLength2(), 2.1f);
    EXPECT_FLOAT_EQ(pMerge2->GetBranchStopPosition2(), -0.35f);
    EXPECT_FLOAT_EQ(pMerge2->GetBranchSensorPosition2(), -0.55f);
    EXPECT_FLOAT_EQ(pMerge2->GetBranchAngle2(), 60.0f);
    EXPECT_FLOAT_EQ(pMerge2->GetColor4G(), 0.25f);
    EXPECT_EQ(pMerge2->GetForm3(), 2);
    EXPECT_EQ(pMerge2->GetLegs(), 0);
    EXPECT_FLOAT_EQ(pY2->GetOutletLength(), 1.6f);
    EXPECT_FLOAT_EQ(pY2->GetBranchInletLength(), 2.4f);
    EXPECT_FLOAT_EQ(pY2->GetMainStopPosition(), -0.15f);
    EXPECT_EQ(pY2->GetForm2(), 1);
    EXPECT_EQ(messages.GetCount(), 0u);
}

TEST(CrossParameterFile, BothCrossFormsWriteTheirSettingsAndAFileSetsThemOnAnotherModel)
{
    CScopedMessageRecorder messages;
    auto build = [](CQoremuDoc& doc)
    {
        CModelBuilder b(doc);
        auto* pFirst =
            b.CreateAs<CGLCrossConveyer>("CGLCrossConveyer", "CROSS_CONVEYER_", 0.0f, 0.0f);
        auto* pSecond =
            b.CreateAs<CGLCrossConveyer>("CGLCrossConveyer2", "CROSS_CONVEYER2_", 6.0f, 0.0f);
        return std::make_pair(pFirst, pSecond);
    };
    CQoremuDoc source;
    auto [pFirst, pSecond] = build(source);
    for (CGLCrossConveyer* p : {pFirst, pSecond})
    {
        SCOPED_TRACE(p->m_strName);
        const std::vector<std::string> names = Names(p);
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(Only(names, "Dimention."),
                  (std::vector<std::string>{"Dimention.Length", "Dimention.Length_2",
                                            "Dimention.Height", "Dimention.Width"}));
        EXPECT_EQ(names.front(), "Dimention.Length");
        EXPECT_EQ(Place(names, "Color4.R"), Place(names, "Color3.B") + 1);
        EXPECT_EQ(Place(names, "Color5.R"), Place(names, "Color4.B") + 1);
        EXPECT_EQ(Place(names, "Form3"), Place(names, "Form2") + 1);
        ASSERT_GE(names.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()),
                  (std::vector<std::string>{"BarCode", "BarCodeFlag", "Arrow", "Legs"}));
    }
    pFirst->SetBranchLength(1.4f);
    pFirst->SetColor5B(0.25f);
    pFirst->SetForm3(2);
    pFirst->SetLegs(0);
    pFirst->SetCrossBarCode("B*");
    pFirst->SetBarCodeFlag(1);
    pSecond->SetBranchLength(2.6f);
    pSecond->SetForm2(1);
    const std::string strPath = qpath::CreateTempFolder("cross-parameters") + "/Crosses.xml";
    ASSERT_TRUE(SaveModelDeviceParameters(source, strPath));

    CQoremuDoc target;
    auto [pFirst2, pSecond2] = build(target);
    ASSERT_TRUE(LoadModelDeviceParameters(target, strPath));
    EXPECT_FLOAT_EQ(pFirst2->GetBranchLength(), 1.4f);
    EXPECT_FLOAT_EQ(pFirst2->LaneLength(3), 0.7f); // the lanes follow the branch length
    EXPECT_FLOAT_EQ(pFirst2->GetColor5B(), 0.25f);
    EXPECT_EQ(pFirst2->GetForm3(), 2);
    EXPECT_EQ(pFirst2->GetLegs(), 0);
    EXPECT_EQ(pFirst2->GetCrossBarCode(), "B*");
    EXPECT_EQ(pFirst2->GetBarCodeFlag(), 1);
    EXPECT_FLOAT_EQ(pSecond2->GetBranchLength(), 2.6f);
    EXPECT_EQ(pSecond2->GetForm2(), 1);
    EXPECT_EQ(messages.GetCount(), 0u);
}
