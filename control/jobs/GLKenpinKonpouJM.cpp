// The inspection-and-packing job manager: its creation defaults, unpack-time table, record and
// properties.
#include "control/jobs/GLKenpinKonpouJM.h"

#include "devices/RegisterAllClasses.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementProperty.h"
#include "platform/Archive.h"
#include "platform/ObList.h"
#include "platform/Text.h"

#include "platform/Safeguards.h"

// Extends the job manager with a table that tells how long unpacking a type takes. A time query
// finds the type's group in the table and computes from its first row, so further rows of the same
// type have no effect. The table and its file name are stored after the base manager's record and
// come back with the model. Loading run data empties the table, after which every query gives 0
// until it is filled again.
IMPLEMENT_SERIAL(CGLKenpinKonpouJM, CGLJobManager, VERSIONABLE_SCHEMA | 1)

namespace
{
// Versions of the inspection and packing manager's own record.
enum : int
{
    KENPIN_V1 = 1,           // nothing of its own
    KENPIN_V2_UNPACKING = 2, // + data file name, unpacking time table
};
// Ties the newest record version here to the constant in the class, so raising one without the
// other fails to compile.
static_assert(static_cast<int>(KENPIN_V2_UNPACKING) ==
              static_cast<int>(CGLKenpinKonpouJM::KENPIN_KONPOU_VERSION));

const char* const kDefaultDataFile = "KenpinKonpou.dat";
} // namespace

void RegisterKenpinKonpouClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLKenpinKonpouJM>();
}

CGLKenpinKonpouJM::CGLKenpinKonpouJM()
{
    CGLKenpinKonpouJM::InitializeElement();
}

void CGLKenpinKonpouJM::InitializeElement()
{
    // The base manager's constructor has set its defaults; they are not set again here.
    m_nKenpinKonpouVersion = KENPIN_KONPOU_VERSION;
    // These values replace what the base manager's constructor has set, which works because the
    // base part is complete before this runs.
    m_strEmployeeCode = "00000001";
    m_strJobArea = "00";
    m_strJobType = "0";
    m_strJobProcess = "00";
    m_nManForm = 0;
    SetColor1(0.4f, 0.4f, 0.3f);
    SetSize(0.8f, 1.0f, 1.0f); // length, width, height
    m_strDataFileName = kDefaultDataFile;
}

float CGLKenpinKonpouJM::GetUnpackTime(const std::string& strType, int nCount)
{
    const auto it = m_UnpackTimeTable.m_mapGroups.find(strType);
    // An unknown type, a group without rows and a null first row all count as no unpacking time.
    if (it == m_UnpackTimeTable.m_mapGroups.end() || it->second.empty() ||
        it->second.front() == nullptr)
        return 0.0f;
    const std::vector<std::string>& row = it->second.front()->m_aTexts;
    // The per-piece column is index 4, so a row needs at least five texts. That also covers the
    // time column at index 3.
    if (row.size() <= COLUMN_PER_PIECE)
        return 0.0f; // a short row has no time
    const double dTime = qtext::Atof(row[COLUMN_TIME]);
    // A time of "1.5" with "0" in the per-piece column and a count of 4 passes 6 to TableTime.
    // With any other text in that column, 1.5 is passed whatever the count.
    return TableTime(row[COLUMN_PER_PIECE] == "0" ? dTime * nCount : dTime, m_strDataFileName,
                     strType);
}

void CGLKenpinKonpouJM::LoadRunData()
{
    m_strDataFileName = kDefaultDataFile;
    m_bShowMark0 = 0;
    m_UnpackTimeTable.Clear();
}

void CGLKenpinKonpouJM::Serialize(CArchive& ar)
{
    CGLJobManager::Serialize(ar);
    const bool bLoading = ar.IsLoading();
    const int nVer = ar.SerializeVersion(bLoading ? KENPIN_KONPOU_VERSION : m_nKenpinRecordVersion,
                                         "CGLKenpinKonpouJM");
    if (nVer >= KENPIN_V2_UNPACKING)
    {
        ar.Field(m_strDataFileName);
        // The table is emptied before reading, so rows from before the load do not mix with the
        // stored ones.
        if (bLoading)
            m_UnpackTimeTable.Clear();
        m_UnpackTimeTable.Serialize(ar);
    }
    // The manager is attached to the document being loaded, if the archive names one.
    if (bLoading && ar.m_pElementDocument != nullptr)
        m_pDocument = ar.m_pElementDocument;
    m_nKenpinKonpouVersion = KENPIN_KONPOU_VERSION;
}

void CGLKenpinKonpouJM::AddClassProperties(CPropertyList& list)
{
    // The base list has to exist first, because the calls below replace entries in it.
    CGLJobManager::AddClassProperties(list);
    // The same names again replace their entries in place; Floor becomes a plain integer.
    using M = CGLJobManager;
    AddStringProperty(list, "EmployeeCode", &M::GetEmployeeCode, &M::SetEmployeeCode);
    AddStringProperty(list, "JobFileName1", &M::GetJobFileName1, &M::SetJobFileName1);
    AddStringProperty(list, "JobFileName2", &M::GetJobFileName2, &M::SetJobFileName2);
    AddStringProperty(list, "JobFileName3", &M::GetJobFileName3, &M::SetJobFileName3);
    AddStringProperty(list, "BatchID", &M::GetBatchIDText, &M::SetBatchIDText);
    AddStringProperty(list, "JobArea", &M::GetJobAreaText, &M::SetJobArea);
    AddStringProperty(list, "JobType", &M::GetJobType, &M::SetJobType);
    AddStringProperty(list, "JobProcess", &M::GetJobProcess, &M::SetJobProcess);
    AddBoolProperty(list, "WithCartMan", &M::GetWithCartMan, &M::SetWithCartMan);
    AddIntProperty(list, "CartForm", &M::GetCartForm, &M::SetCartForm);
    AddIntProperty(list, "ContinuousJobCount", &M::GetContinuousJobCount,
                   &M::SetContinuousJobCount);
    AddIntProperty(list, "Floor", &CGLElement::GetFloorField, &CGLElement::SetFloorField);
}
