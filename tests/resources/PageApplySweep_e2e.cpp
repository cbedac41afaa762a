// Each installation's property pages, applied with nothing changed at moments of a shift, leave
// the run as it was: the loads stand where they stand in a twin left alone, every element ends
// with the same record, and none is lost or made. A number whose six-digit text is not the value
// it shows is written back rounded; the twin is given the same rounding, so that what is compared
// is what the apply does beyond it.
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/GLElement.h"
#include "kernel/MessageParam.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "resources/generator/ModelBuilder.h"
#include "tests/support/ElementClasses.h"
#include "tests/support/InstallationModel.h"
#include "tests/support/InstallationRun.h"
#include "tests/support/ModelTrace.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Page values whose setter is meant to change more than the value shown: writing back what the
// page shows changes the element.
struct SSetsMore
{
    const char* pszClass;
    const char* pszGroup;
    const char* pszReason;
};
constexpr SSetsMore kSetsMore[] = {
    {"CGLPartSource", "Color1", "sets the colour of the boxes to come as well"},
    {"CGLPalletSource", "Color1", "sets the colour of the pallets to come as well"},
    {"CGLPalletSource", "Color2", "sets the second colour of the pallets to come as well"},
};

bool SetsMore(CGLElement* p, const std::string& strGroup)
{
    return std::any_of(std::begin(kSetsMore), std::end(kSetsMore),
                       [&](const SSetsMore& s)
                       { return strGroup == s.pszGroup && IsKindOfClassName(p, s.pszClass); });
}

// A page value read as a message parameter writes back exactly what the element holds.
bool WritesBackExactly(CGLElementParamProperty* p, const std::string& strGroup,
                       CGLElement* pElement, const CMessageParam& v)
{
    const std::string& strType = v.GetType();
    if (strType != CMessageParam::TYPE_FLOAT && strType != CMessageParam::TYPE_DOUBLE)
        return true;
    double d = 0;
    if (dynamic_cast<CGLElementParamPropertyArray*>(p) != nullptr || !p->GetNumber(pElement, d))
        return false;
    if (strGroup == "Rotate" && (d > 180.0 || d < -180.0))
        return false; // an angle the setter brings into -180 to 180
    if (strType == CMessageParam::TYPE_DOUBLE)
        return v.GetDouble() == d;
    const auto f = static_cast<float>(d);
    return CMessageParam::FloatAsRead(f) == f && static_cast<float>(v.GetDouble()) == f;
}

void ApplyList(const CPropertyList& list, const std::string& strGroup, CGLElement* pElement,
               bool bRoundedOnly)
{
    for (int i = 0; i < list.GetCount(); ++i)
    {
        CGLElementParamProperty* p = list.GetAt(i);
        if (p->IsPropertyGroup())
        {
            if (!SetsMore(pElement, p->GetName()))
                ApplyList(*GetChildProperties(p), p->GetName(), pElement, bRoundedOnly);
            continue;
        }
        if (!p->CanGet() || !p->CanSet())
            continue;
        std::vector<std::string> names;
        if (auto* pArray = dynamic_cast<CGLElementParamPropertyArray*>(p))
            for (int k = 0; k < pArray->GetCount(pElement); ++k)
                names.push_back(pArray->GetItemName(k));
        else
            names.push_back(p->GetName());
        for (const std::string& strName : names)
        {
            CMessageParam value;
            if (!p->GetValueToParam(pElement, strName, value))
                continue;
            if (!bRoundedOnly || !WritesBackExactly(p, strGroup, pElement, value))
                p->SetValueFromParam(pElement, strName, value);
        }
    }
}

// OK on every element's page with nothing changed; bRoundedOnly: only the values that the write
// rounds, as the twin is given them.
void ApplyEveryPage(CQoremuDoc& doc, bool bRoundedOnly)
{
    const CElementList elements = doc.GetElements();
    for (CGLElement* pElement : elements)
    {
        CPropertyList list;
        pElement->GetStandardProperties(list);
        ApplyList(list, "", pElement, bRoundedOnly);
    }
}

struct SInstallation
{
    const char* pszName;
    void (*pfnBuild)(CQoremuDoc&, const std::string&);
};
constexpr SInstallation kInstallations[] = {
    {"TwoFloorWarehouse", BuildTwoFloorWarehouseModel},
    {"DistributionCentre", BuildDistributionCentreModel},
    {"ProductionLine", BuildProductionLineModel},
};
} // namespace

TEST(PageApplySweep, EveryPageOfAnInstallationAppliedUnchangedDuringAShiftLeavesTheRunAsItWas)
{
    RegisterAllClasses();
    CScopedMessageRecorder messages;
    for (const SInstallation& installation : kInstallations)
    {
        SCOPED_TRACE(installation.pszName);
        SInstallationFolder folder(std::string("pageapply_") + installation.pszName);
        CQoremuDoc built, edited, alone;
        installation.pfnBuild(built, folder.path.string());
        ASSERT_NO_FATAL_FAILURE(OpenBuiltModel(built, edited));
        ASSERT_NO_FATAL_FAILURE(OpenBuiltModel(built, alone));
        edited.ResetClock();
        alone.ResetClock();
        CScopedTestClock clock;
        StartFixedStepRun(edited, kShiftStep, 0.1);
        StartFixedStepRun(alone, kShiftStep, 0.1);
        std::vector<std::string> editedPlaces, alonePlaces;
        for (int n = 0; n < 1200; ++n)
        {
            clock.Advance(kShiftStep);
            StepShift(edited, n);
            StepShift(alone, n);
            if (n == 6 || n == 140 || n == 380 || n == 660 || n == 950)
            {
                ApplyEveryPage(edited, false);
                ApplyEveryPage(alone, true);
            }
            if (n % 20 == 0)
            {
                AppendLoadPlaces(edited, n, editedPlaces);
                AppendLoadPlaces(alone, n, alonePlaces);
            }
        }
        edited.OnSimulationStartStop();
        alone.OnSimulationStartStop();
        EXPECT_GT(alonePlaces.size(), 100u) << "the shift moved loads";
        const auto mismatch = std::mismatch(editedPlaces.begin(), editedPlaces.end(),
                                            alonePlaces.begin(), alonePlaces.end());
        EXPECT_TRUE(mismatch.first == editedPlaces.end() && mismatch.second == alonePlaces.end())
            << "first load elsewhere: "
            << (mismatch.first != editedPlaces.end() ? *mismatch.first : "(none)")
            << " where the twin has "
            << (mismatch.second != alonePlaces.end() ? *mismatch.second : "(none)");
        EXPECT_EQ(DifferingRecords(edited, alone), "");
        EXPECT_EQ(edited.GetElementCount(), alone.GetElementCount());
        EXPECT_EQ(CountMade(edited), CountMade(alone));
    }
}
