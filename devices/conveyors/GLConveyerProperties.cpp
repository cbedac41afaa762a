// The conveyor's named properties, its property-page list and its type defaults.
#include "devices/conveyors/GLConveyer.h"
#include "elements/ElementProperty.h"
#include "elements/ElementRegistryServices.h"
#include "elements/TypeDefaults.h"

#include "platform/Safeguards.h"

// GetValue and SetValue reach these entries through the class property lookup. GetValue asks it
// before its own names, so an entry added here as EntrySpace or ChildCount would take the place of
// the computed answer.
void CGLConveyer::AddClassProperties(CPropertyList& list)
{
    using C = CGLConveyer;
    using E = CGLElement;
    CGLElement::AddClassProperties(list);
    // Has to follow the base call, because it takes out entries which that call has put into the
    // list.
    RemoveColor3Properties(list);
    AddBoolProperty(list, "Legs", &C::GetLegs, &C::SetLegs);
    AddBoolProperty(list, "Arrow", &E::GetShowMark1, &E::SetShowMark1);
    // The external value lists publish Speed under this exact name, and GetValue and SetValue have
    // no branch of their own for it, so renaming the entry would cut that access.
    AddSpeedProperty(list, "Speed", &E::GetConveyerSpeed, &E::SetConveyerSpeed);
    AddIntProperty(list, "GroupNo", &C::GetGroupNo, &C::SetGroupNo);
    AddIntProperty(list, "ConveyerBoxCount", &C::GetConveyerBoxCount, &C::SetConveyerBoxCount);
    AddLengthProperty(list, "CutLength", &C::GetCutLength, &C::SetCutLength);
    AddStringProperty2(list, "JobRequestGrp", &E::GetJobRequestGroup, &C::SetJobRequestGrp);
    // ReportFullLine passes this text to the sorter controller to tell it which chute has filled
    // or cleared.
    AddStringProperty2(list, "ChuteNo", &C::GetChuteNo, &C::SetChuteNo);
    AddIntProperty(list, "CutLengthMode", &C::GetCutLengthMode, &C::SetCutLengthMode);
    AddBoolProperty(list, "InputRotation", &C::GetInputRotation, &C::SetInputRotation);
    AddFloatProperty(list, "InputRotationAngle", &C::GetInputRotationAngle,
                     &C::SetInputRotationAngle);
    AddBoolProperty(list, "BoxCountFlg", &C::GetBoxCountFlg, &C::SetBoxCountFlg);
    AddIntProperty(list, "BoxCountDef", &C::GetBoxCountDef, &C::SetBoxCountDef);
}

// Builds the property-page list on top of the common element entries. Several entries share
// accessors with AddClassProperties under other names, such as JobRequestGroup here and
// JobRequestGrp there, so a changed accessor affects both lists.
void CGLConveyer::GetStandardProperties(CPropertyList& list)
{
    using C = CGLConveyer;
    using E = CGLElement;
    // Under such a parent device the conveyor adds nothing and leaves the list as it was passed
    // in.
    if (IsKindOfClassName(m_pParentDevice, "CFelgramStock"))
        return;
    BuildStandardProperties(list);
    RemovePropertyByName(list, "BarCode");
    AddIntProperty(list, "Form2", &C::GetForm2, &C::SetForm2, "Form");
    // The last argument names another entry, here the Form2 added just before, so keep the order.
    // A Form3 of 1 draws a single middle pair of legs; other values draw three, at -1, 0 and 1 for
    // a length of 4.
    AddIntProperty(list, "Form3", &C::GetForm3, &C::SetForm3, "Form2");
    AddFloatProperty(list, "WorkMargin", &E::GetWorkMargin, &C::SetLoadGap, "Rotate");
    CPropertyList& elev = AddPropertyGroup(list, "ElevationAngle", "WorkMargin")->GetChildren();
    AddFloatProperty(elev, "Input", &C::GetInputElevationAngle, &C::SetInputElevationAngle);
    AddFloatProperty(elev, "Output", &C::GetOutputElevationAngle, &C::SetOutputElevationAngle);
    AddBoolProperty(list, "Arrow", &E::GetShowMark1, &E::SetShowMark1);
    AddBoolProperty(list, "Legs", &C::GetLegs, &C::SetLegs);
    AddBoolProperty(list, "BeltType", &C::GetSyncMove, &C::SetSyncMove);
    AddBoolProperty(list, "IOMarkVisible", &E::IsIOMarkVisible, &E::SetIOMarkVisible);
    // With FirstCall at 1, ResetForRun starts the counter one lower: a Count of 5 starts at 4,
    // while a Count of 1 stays at 1. Otherwise it starts at Count itself.
    CPropertyList& tm = AddPropertyGroup(list, "TMCall")->GetChildren();
    AddIntProperty(tm, "Count", &C::GetTMCallCount, &C::SetTMCallCount);
    AddIntProperty(tm, "FirstCall", &C::GetTMCallFirstCall, &C::SetTMCallFirstCall);
    CPropertyList& cut = AddPropertyGroup(list, "CutLength")->GetChildren();
    AddIntProperty(cut, "Mode", &C::GetCutLengthMode, &C::SetCutLengthMode);
    AddFloatProperty(cut, "Length", &C::GetCutLength, &C::SetCutLength);
    AddStringProperty2(list, "JobRequestGroup", &E::GetJobRequestGroup, &C::SetJobRequestGrp);
    AddIntProperty(list, "InputRotation", &C::GetInputRotation, &C::SetInputRotation);
    // Count is the load number that IsLineFull tests, and 0 or less means never full. With 3, the
    // line is full from three loads on if the next device has no room, and ReportFullLine reports
    // it cleared when a departure leaves two.
    CPropertyList& full = AddPropertyGroup(list, "FullCountCheck")->GetChildren();
    AddIntProperty(full, "Count", &C::GetConveyerBoxCount, &C::SetConveyerBoxCount);
    AddBoolProperty(full, "Enable", &C::GetFullCountCheck, &C::SetFullCountCheck);
    AddFloatProperty(full, "Time", &C::GetFullCountTime, &C::SetFullCountTime);
    CPropertyList& sec = AddPropertyGroup(list, "SectionType")->GetChildren();
    AddBoolProperty(sec, "Enable", &C::GetBoxCountFlg, &C::SetBoxCountFlg);
    AddIntProperty(sec, "Count", &C::GetBoxCountDef, &C::SetBoxCountDef);
}

// ---- Type defaults: section "Conveyer" ----

void CGLConveyer::ExchangeProfileDefaults(int bWrite)
{
    // Both callbacks make virtual calls, so a derived conveyor that overrides WriteProfile or
    // ReadProfile gets its own version even through this section.
    ExchangeProfileSection(
        bWrite, "Conveyer",
        [this](const std::string& s, const std::string& f) { WriteProfile(s, f); },
        [this](const std::string& s, const std::string& f) { ReadProfile(s, f); });
}

// The keys must match those in ReadProfile letter for letter, or a saved default is not found
// again.
void CGLConveyer::WriteProfile(const std::string& strSection, const std::string& strFile)
{
    WriteProfileSpeed(strSection, strFile, "Speed", GetConveyerSpeed());
    WriteProfileFloat(strSection, strFile, "Length", m_fLength);
    WriteProfileFloat(strSection, strFile, "Height", m_fHeight);
    WriteProfileFloat(strSection, strFile, "Width", m_fWidth);
    WriteProfileColor1(strSection, strFile, this);
    WriteProfileColor2(strSection, strFile, this);
    WriteProfileColor3(strSection, strFile, this);
    WriteProfileForm(strSection, strFile, "Form_1", m_nForm);
    WriteProfileForm(strSection, strFile, "Form_2", m_nForm2);
    WriteProfileForm(strSection, strFile, "Form_3", m_nForm3);
    WriteProfileBool(strSection, strFile, "Arrow", m_nShowMark1 != 0);
    WriteProfileBool(strSection, strFile, "Legs", m_bLegs != 0);
}

// Values go in through the setters, not straight into the fields, so whatever a setter does
// besides storing happens here too. A tray conveyor lays out its chain for the new Length
// afterwards, in OnParametersChanged.
void CGLConveyer::ReadProfile(const std::string& strSection, const std::string& strFile)
{
    using C = CGLConveyer;
    using E = CGLElement;
    SyncProfileSpeed(strSection, strFile, "Speed", static_cast<E*>(this), &E::GetConveyerSpeed,
                     &E::SetConveyerSpeed);
    SyncProfileFloat(strSection, strFile, "Length", static_cast<E*>(this), &E::GetLength,
                     &E::SetLength);
    SyncProfileFloat(strSection, strFile, "Height", static_cast<E*>(this), &E::GetHeight,
                     &E::SetHeight);
    SyncProfileFloat(strSection, strFile, "Width", static_cast<E*>(this), &E::GetWidth,
                     &E::SetWidth);
    SyncProfileColor1(strSection, strFile, this);
    SyncProfileColor2(strSection, strFile, this);
    SyncProfileColor3(strSection, strFile, this);
    SyncProfileForm(strSection, strFile, "Form_1", static_cast<E*>(this), &E::GetForm, &E::SetForm);
    // Form2, Form3 and Legs have accessors declared by the conveyor, so they take this as it is;
    // the others use element accessors and need the cast.
    SyncProfileForm(strSection, strFile, "Form_2", this, &C::GetForm2, &C::SetForm2);
    SyncProfileForm(strSection, strFile, "Form_3", this, &C::GetForm3, &C::SetForm3);
    // Unlike the entries above, the two flags hand over a constant true and no getter.
    SyncProfileBool(strSection, strFile, "Arrow", static_cast<E*>(this), &E::SetShowMark1, true);
    SyncProfileBool(strSection, strFile, "Legs", this, &C::SetLegs, true);
}
