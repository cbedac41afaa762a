// The supply-pallet job manager: defaults, version property, property lists, record and type
// defaults.
#include "control/jobs/GLSupplyPalletJM.h"

#include "devices/RegisterAllClasses.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "platform/Archive.h"

#include "platform/Safeguards.h"

// Configures a job manager for supply-pallet work and leaves the handling of jobs to
// CGLJobManager. Construction sets the built-in values and then applies the stored type defaults
// over them. Two separate property lists expose largely the same base fields, and the record adds
// one version word after the base's record. The type defaults are written and read as a pair of
// methods that must agree on their keys, with the worker's values in a second section of the same
// profile.
IMPLEMENT_SERIAL(CGLSupplyPalletJM, CGLJobManager, VERSIONABLE_SCHEMA | 1)

namespace
{
// These names are the keys under which defaults already lie in profiles; changing one leaves the
// stored values unread.
const char* const SUPPLY_PALLET_JM_SECTION = "General TM";
const char* const SUPPLY_PALLET_JM_WORKER_SECTION = "General TM Worker";
} // namespace

void RegisterSupplyPalletClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLSupplyPalletJM>();
}

CGLSupplyPalletJM::CGLSupplyPalletJM()
{
    // The base constructor has already run here, so the values set below replace the base's.
    CGLSupplyPalletJM::InitializeElement();
}

void CGLSupplyPalletJM::InitializeElement()
{
    // The base manager's other defaults stay as its constructor set them.
    m_nSupplyPalletVersion = SUPPLY_PALLET_VERSION;
    // Codes are texts, not numbers: the leading zeros of "00000100" and "06" are part of the
    // value.
    m_strEmployeeCode = "00000100";
    m_strJobArea = "06";
    m_strJobType = "1";
    m_strJobProcess = "14";
    SetColor1(0.4f, 0.4f, 0.1f);
    m_nManForm = 1;
    SetSize(0.8f, 1.0f, 1.0f); // length, width, height
    // Must stay last: profile values replace the built-in ones, and a setter moved below this call
    // would undo them.
    LoadTypeDefaults(this);
}

void CGLSupplyPalletJM::Serialize(CArchive& ar)
{
    // The base's record comes first in both directions; the version word follows it.
    CGLJobManager::Serialize(ar);
    if (ar.IsStoring())
    {
        // The version property is written as set and read as a plain word: it is never a
        // record version to refuse.
        ar << static_cast<std::int32_t>(m_nSupplyPalletVersion);
        return;
    }
    // The word is consumed to keep the archive position right for whatever follows. It does not
    // replace m_nSupplyPalletVersion, which keeps its value through a load.
    std::int32_t nRead = 0;
    ar >> nRead;
    // An archive without a document leaves the present one in place.
    if (ar.m_pElementDocument != nullptr)
        m_pDocument = ar.m_pElementDocument;
}

void CGLSupplyPalletJM::AddClassProperties(CPropertyList& list)
{
    CGLJobManager::AddClassProperties(list);
    RemoveColor3Properties(list);
    using S = CGLSupplyPalletJM;
    using M = CGLJobManager;
    // The version accessors belong to this class, hence S; the rows after it reach fields of the
    // base manager through M.
    AddIntProperty(list, "CGLSupplyPalletJMVersion", &S::GetClassVersion, &S::SetClassVersion);
    AddStringProperty(list, "EmployeeCode", &M::GetEmployeeCode, &M::SetEmployeeCode);
    AddStringProperty(list, "JobFileName1", &M::GetJobFileName1, &M::SetJobFileName1);
    AddStringProperty(list, "JobFileName2", &M::GetJobFileName2, &M::SetJobFileName2);
    AddStringProperty(list, "JobFileName3", &M::GetJobFileName3, &M::SetJobFileName3);
    AddStringProperty(list, "JobArea", &M::GetJobAreaText, &M::SetJobArea);
    AddStringProperty(list, "JobType", &M::GetJobType, &M::SetJobType);
    AddStringProperty(list, "JobProcess", &M::GetJobProcess, &M::SetJobProcess);
    AddIntProperty(list, "ManForm", &M::GetManForm, &M::SetManForm);
    AddStringProperty(list, "BatchID", &M::GetBatchIDText, &M::SetBatchIDText);
    AddBoolProperty(list, "WithCartMan", &M::GetWithCartMan, &M::SetWithCartMan);
    AddIntProperty(list, "CartForm", &M::GetCartForm, &M::SetCartForm);
    AddIntProperty(list, "ContinuousJobCount", &M::GetContinuousJobCount,
                   &M::SetContinuousJobCount);
    // This manager's floor is a plain integer, shown as stored, not the base list's floor choice.
    AddIntProperty(list, "Floor", &CGLElement::GetFloorField, &CGLElement::SetFloorField);
}

void CGLSupplyPalletJM::GetStandardProperties(CPropertyList& list)
{
    BuildStandardProperties(list);
    // "Form" is taken out here because the name is used again below for the worker's form.
    // Removing it after that row was added would hit the new one.
    for (const char* psz : {"Speed", "BarCode", "Form"})
        RemovePropertyByName(list, psz);
    using M = CGLJobManager;
    // The carrier's sizes go into a group of their own, so their names "Length", "Width" and
    // "Height" do not clash with the element's own sizes in the main list.
    CPropertyList& carrier = AddPropertyGroup(list, "HansouKigu")->GetChildren();
    AddFloatProperty(carrier, "Length", &M::GetCarrierLength, &M::SetCarrierLength);
    AddFloatProperty(carrier, "Width", &M::GetCarrierWidth, &M::SetCarrierWidth);
    AddFloatProperty(carrier, "Height", &M::GetCarrierHeight, &M::SetCarrierHeight);
    AddStringProperty(list, "EmployeeCode", &M::GetEmployeeCode, &M::SetEmployeeCode);
    AddBoolProperty(list, "WithCartMan", &M::GetWithCartMan, &M::SetWithCartMan);
    AddIntProperty(list, "Form", &M::GetManForm, &M::SetManForm, "Visible");
    // This row names "Form" in its last argument, so the "Form" row is added before it.
    AddIntProperty(list, "Form2", &M::GetCartForm, &M::SetCartForm, "Form");
}

void CGLSupplyPalletJM::WriteTypeDefaults(const std::string& s, const std::string& f)
{
    WriteProfileFloat(s, f, "Length", m_fLength);
    WriteProfileFloat(s, f, "Height", m_fHeight);
    WriteProfileFloat(s, f, "Width", m_fWidth);
    // The prefix keeps the carrier's sizes apart from the element's "Length", "Width" and
    // "Height", which share the section.
    WriteProfileFloat(s, f, "HansouKiguLength", m_fCarrierLength);
    WriteProfileFloat(s, f, "HansouKiguWidth", m_fCarrierWidth);
    WriteProfileFloat(s, f, "HansouKiguHeight", m_fCarrierHeight);
    WriteProfileColor1(s, f, this);
    WriteProfileColor2(s, f, this);
    WriteProfileColor3(s, f, this);
    WriteProfileForm(s, f, "Form_1", m_nManForm);
    WriteProfileForm(s, f, "Form_2", m_nCartForm);
    WriteProfileBool(s, f, "WithCartMan", m_bWithCartMan != 0);
}

void CGLSupplyPalletJM::ReadTypeDefaults(const std::string& s, const std::string& f)
{
    using E = CGLElement;
    using M = CGLJobManager;
    // The helper receives the object and its accessors together; the cast gives the object the
    // same class as the CGLElement accessors. The casts to M below serve the job manager's
    // accessors in the same way.
    auto* pE = static_cast<E*>(this);
    SyncProfileFloat(s, f, "Length", pE, &E::GetLength, &E::SetLength);
    SyncProfileFloat(s, f, "Height", pE, &E::GetHeight, &E::SetHeight);
    SyncProfileFloat(s, f, "Width", pE, &E::GetWidth, &E::SetWidth);
    SyncCarrierProfile(s, f);
    SyncProfileColor1(s, f, this);
    SyncProfileColor2(s, f, this);
    SyncProfileColor3(s, f, this);
    SyncProfileForm(s, f, "Form_1", static_cast<M*>(this), &M::GetManForm, &M::SetManForm);
    SyncProfileForm(s, f, "Form_2", static_cast<M*>(this), &M::GetCartForm, &M::SetCartForm);
    SyncProfileBool(s, f, "WithCartMan", static_cast<M*>(this), &M::SetWithCartMan,
                    m_bWithCartMan != 0); // an absent key takes the current value
}

void CGLSupplyPalletJM::ExchangeProfileDefaults(int bWrite)
{
    ExchangeProfileSection(
        bWrite, SUPPLY_PALLET_JM_SECTION,
        [this](const std::string& s, const std::string& f)
        {
            WriteTypeDefaults(s, f);
            // The worker's values go to the fixed second section, not to s, but into the same file
            // f. The reading branch mirrors this, so both must change together.
            WriteProfile(SUPPLY_PALLET_JM_WORKER_SECTION, f);
        },
        [this](const std::string& s, const std::string& f)
        {
            ReadTypeDefaults(s, f);
            ReadProfile(SUPPLY_PALLET_JM_WORKER_SECTION, f);
        });
}
