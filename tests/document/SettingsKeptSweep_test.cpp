// A setting changed by name or on an element's page is kept in the model file: for every element
// class, every number, switch and text of its property lists that takes a changed value reads the
// same from the saved model opened again, unless it is listed below as one no record holds, with
// the reason. A listed setting that comes to be kept must leave the list.
#include "document/QoremuDoc.h"
#include "elements/ElementProperty.h"
#include "elements/GLElement.h"
#include "kernel/MessageParam.h"
#include "tests/support/ElementClasses.h"
#include "tests/support/OpenedModel.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A setting no record holds; "*" stands for every class that offers it.
struct SNotKept
{
    const char* pszClass;
    const char* pszSetting;
    const char* pszReason;
};
constexpr SNotKept kNotKept[] = {
    {"*", "LogChildElementCount", "a trace switch of the element, outside every record"},
    {"*", "StartOnlyFlag", "run state: on only while the start-of-run evaluation runs"},
    {"*", "SaveMultiAreaEnable", "read and set by name, not kept in the archive"},
    {"*", "Right_Left", "the form is the class's, set at construction; no record holds it"},
    {"CGLIntelligentDevice2", "NextSwitch", "switch positions are run state"},
    {"CGLIntelligentDevice2", "PreviousSwitch", "switch positions are run state"},
    {"CGLCar", "ForkHeight", "the car's record holds no fork sizes"},
    {"CGLCar", "ForkLength", "the car's record holds no fork sizes"},
    {"CGLLRMergeConveyer", "ConveyerForm", "stored in neither the archive nor the profile"},
    {"CFelgramStock", "Length", "the stock's sizes follow its cells when it is read"},
    {"CFelgramStock", "Width", "the stock's sizes follow its cells when it is read"},
    {"CFelgramStock", "Height", "the stock's sizes follow its cells when it is read"},
    {"CGLLeftCurveCarTrackBase", "Length", "a curve's length follows its radius and angle"},
    {"CGLRightCurveCarTrackBase", "Length", "a curve's length follows its radius and angle"},
    {"CGLPickingCart", "Division",
     "the cart's record follows the carrier's: the container's "
     "own part, with its division, is not kept"},
    {"CGLSupplyPalletJM", "CGLSupplyPalletJMVersion", "the element writes its own version"},
    {"CTobrelDummy", "OnewayWork", "the barrier block's record does not hold it"},
    {"CGLBatchDeviceManager", "DataFileName", "the record holds the rows, not the file's name"},
    {"CTobrelBox", "BatchID", "this box keeps only the element's part of a load's record"},
    {"CTobrelBox", "Route", "this box keeps only the element's part of a load's record"},
    {"CTobrelBox", "BranchCode", "this box keeps only the element's part of a load's record"},
    {"CTobrelBox", "AssortCode", "this box keeps only the element's part of a load's record"},
};

const SNotKept* FindNotKept(const std::string& strClass, const std::string& strSetting)
{
    for (const SNotKept& n : kNotKept)
        if ((std::string(n.pszClass) == "*" || strClass == n.pszClass) &&
            strSetting == n.pszSetting)
            return &n;
    return nullptr;
}

void CollectKeptSettings(const CPropertyList& list, std::vector<CGLElementParamProperty*>& out)
{
    for (int i = 0; i < list.GetCount(); ++i)
    {
        CGLElementParamProperty* p = list.GetAt(i);
        if (p->IsPropertyGroup())
            CollectKeptSettings(*GetChildProperties(p), out);
        else if (p->CanGet() && p->CanSet() &&
                 !p->IsKindOf(RUNTIME_CLASS(CGLElementParamPropertyArray)))
            out.push_back(p);
    }
}

// The same setting: a file named without its folder reads back with the folder it was found in.
bool SameSetting(const std::string& strBack, const std::string& strTaken)
{
    return strBack == strTaken ||
           (strBack.size() > strTaken.size() && strBack.ends_with("/" + strTaken));
}

// Another value of the same kind, or false for a kind this sweep leaves alone.
bool ChangedSetting(const CMessageParam& now, CMessageParam& changed)
{
    const std::string& strType = now.GetType();
    if (strType == CMessageParam::TYPE_BOOL)
        changed.SetBool(now.GetBool() ? 0 : 1);
    else if (strType == CMessageParam::TYPE_INTEGER)
        changed.SetInt(now.GetInt() + 1);
    else if (strType == CMessageParam::TYPE_FLOAT)
        changed.SetFloat(static_cast<float>(now.GetDouble()) + 0.25f);
    else if (strType == CMessageParam::TYPE_DOUBLE)
        changed.SetDouble(now.GetDouble() + 0.25);
    else if (strType == CMessageParam::TYPE_STRING)
        changed.SetString(now.GetString() + "Q7");
    else
        return false;
    changed.SetType(strType);
    return true;
}
} // namespace

TEST(SettingsKeptSweep, EveryChangedNumberAndSwitchOfEveryClassReadsTheSameWhenReopened)
{
    std::map<const SNotKept*, int> hits;
    for (const CRuntimeClass* pClass : RegisteredElementClasses())
    {
        const std::string strClass = pClass->m_lpszClassName;
        for (const bool bStandard : {false, true})
        {
            CQoremuDoc doc;
            CGLElement* pElement = doc.PlaceElementOfClass(strClass, "KEPT_");
            if (pElement == nullptr || pElement->IsObsolete())
                break; // an obsolete class is left out of every model read
            const std::string strName = pElement->GetName();
            CPropertyList list;
            if (bStandard)
                pElement->GetStandardProperties(list);
            else
                pElement->AddClassProperties(list);
            std::vector<CGLElementParamProperty*> settings;
            CollectKeptSettings(list, settings);
            for (CGLElementParamProperty* p : settings)
            {
                const std::string strSetting = p->GetName();
                SCOPED_TRACE(strClass + " " + strSetting);
                CMessageParam now, changed, taken;
                if (!p->GetValueToParam(pElement, strSetting, now) || !ChangedSetting(now, changed))
                    continue;
                p->SetValueFromParam(pElement, strSetting, changed);
                if (!p->GetValueToParam(pElement, strSetting, taken) ||
                    taken.GetString() == now.GetString())
                    continue; // refused or kept within bounds: nothing new to keep
                CQoremuDoc reopened;
                std::string strError;
                ASSERT_TRUE(ReadBackModel(doc, reopened, strError)) << strError;
                CGLElement* pBack = reopened.FindElement(strName);
                ASSERT_NE(pBack, nullptr) << "the model opened without it";
                CMessageParam back;
                ASSERT_TRUE(p->GetValueToParam(pBack, strSetting, back));
                const SNotKept* pNotKept = FindNotKept(strClass, strSetting);
                if (pNotKept != nullptr)
                    hits[pNotKept] += SameSetting(back.GetString(), taken.GetString()) ? 0 : 1;
                else
                    EXPECT_TRUE(SameSetting(back.GetString(), taken.GetString()))
                        << "the setting was not kept: set " << taken.GetString() << ", reads "
                        << back.GetString();
                reopened.CloseDocument();
            }
            doc.CloseDocument();
        }
    }
    for (const SNotKept& n : kNotKept)
        EXPECT_GT(hits[&n], 0) << n.pszClass << " " << n.pszSetting
                               << " is kept now or gone: it leaves the list";
}
