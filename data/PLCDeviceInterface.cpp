/*
 * Keeps a device's signal points in five parallel vectors and moves them between the device's
 * code, its callers, a text form and the archive. A point comes in with one push on each vector,
 * so one index names the same point in all five, and the lookups search the id vector and use the
 * index found in the others. Reading an archive updates points that are already registered and
 * adds none, so the device registers its points first. The registration routine here also adds the
 * data classes to the runtime registry and gives the document its file handlers.
 */
#include "data/PLCDeviceInterface.h"

#include "data/DataRecords.h"
#include "data/JobRecords.h"
#include "data/KariokiRecords.h"
#include "data/LabelRecords.h"
#include "data/OrderRecords.h"
#include "data/ParameterFile.h"
#include "data/PickingRecords.h"
#include "data/SimulationDefinition.h"
#include "data/WorkRecorder.h"
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "elements/ArchiveFunctions.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

#include <cstdlib>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CPLCDeviceInterface, CObject, 1)

void RegisterDataClasses(CRuntimeRegistry& reg)
{
    reg.Add<CPLCDeviceInterface>();
    RegisterDataRecordClasses(reg);
    RegisterOrderRecordClasses(reg);
    RegisterPickingRecordClasses(reg);
    RegisterJobRecordClasses(reg);
    RegisterKariokiRecordClasses(reg);
    RegisterLabelRecordClasses(reg);
    RegisterWorkRecorderClasses(reg);
    RegisterSimulationDefinitionClasses(reg);
    // The document receives these as function pointers, so a document that reads or writes such
    // files through them depends on this routine having run.
    CQoremuDoc::SetSimulationMasterReader(&ReadSimulationMasterInto);
    CQoremuDoc::SetInitializeFileWriter(&SaveModelInitializeFile);
    CQoremuDoc::SetDeviceParameterHandlers(&SaveModelDeviceParameters, &LoadModelDeviceParameters);
}

namespace
{
// Versions of the point table record.
enum : int
{
    PLC_V1_TAGS = 1,        // names and tags only, matched by name
    PLC_V3_POINT_TABLE = 3, // the whole table: ids, kinds, names, tags, values
    // The version given when writing; Serialize still reads the older layout through its tests on
    // nVer.
    PLC_VERSION = PLC_V3_POINT_TABLE,
};

// An absent id answers ids.size(), so callers compare with the size and not with -1: in {10, 20,
// 30}, 20 gives 1 and 40 gives 3.
std::size_t FindIndex(const std::vector<std::uint32_t>& ids, std::uint32_t nId)
{
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == nId)
            return i;
    return ids.size();
}
} // namespace

CPLCDeviceInterface::CPLCDeviceInterface()
{
    Reset();
}

void CPLCDeviceInterface::Reset()
{
    m_PointIds.clear();
    m_PointValues.clear();
    m_PointKinds.clear();
    m_PointNames.clear();
    m_PointTags.clear();
}

void CPLCDeviceInterface::AddPLCPoint(std::uint32_t nId, std::uint32_t nKind,
                                      const std::string& strName, const std::string& strTag,
                                      std::uint32_t nValue)
{
    // Tested before the first push, so a refused point leaves the five vectors equally long and
    // the point registered earlier unchanged.
    if (FindIndex(m_PointIds, nId) != m_PointIds.size())
    {
        ShowMessageBox("DEBUG: 多重設定", MB_OK);
        return;
    }
    m_PointIds.push_back(nId);
    m_PointValues.push_back(nValue);
    m_PointKinds.push_back(nKind);
    m_PointNames.push_back(strName);
    m_PointTags.push_back(strTag);
}

int CPLCDeviceInterface::GetPLCPoints(std::uint32_t nId, std::vector<std::uint32_t>& ids,
                                      std::vector<std::uint32_t>& kinds,
                                      std::vector<std::string>& names,
                                      std::vector<std::string>& tags,
                                      std::vector<std::uint32_t>& values) const
{
    for (std::size_t i = 0; i < m_PointIds.size(); ++i)
    {
        // Id 0 is the wildcard, so a point registered under 0 cannot be asked for alone.
        if (nId != 0 && m_PointIds[i] != nId)
            continue;
        ids.push_back(m_PointIds[i]);
        kinds.push_back(m_PointKinds[i]);
        names.push_back(m_PointNames[i]);
        tags.push_back(m_PointTags[i]);
        values.push_back(m_PointValues[i]);
    }
    // Entries the caller's array held before count too: two on entry and three matches answer 5.
    // Pass empty arrays to get the number of matches.
    return static_cast<int>(ids.size());
}

// Takes the tag before the name, the reverse of AddPLCPoint; both are strings, so a swap compiles.
// The kind stays as it is, and an unknown id changes nothing.
void CPLCDeviceInterface::SetPLCPoint(std::uint32_t nId, const std::string& strTag,
                                      const std::string& strName, std::uint32_t nValue)
{
    for (std::size_t i = 0; i < m_PointIds.size(); ++i)
    {
        if (m_PointIds[i] != nId)
            continue;
        m_PointTags[i] = strTag;
        m_PointNames[i] = strName;
        m_PointValues[i] = nValue;
    }
}

int CPLCDeviceInterface::GetPointTexts(std::vector<std::string>& points) const
{
    for (std::size_t i = 0; i < m_PointIds.size(); ++i)
        points.push_back(std::to_string(m_PointIds[i]) + "," + std::to_string(m_PointKinds[i]) +
                         "," + m_PointNames[i] + "," + m_PointTags[i] + "," +
                         std::to_string(m_PointValues[i]));
    return GetCount();
}

void CPLCDeviceInterface::SetPointFromText(const std::string& strPoint, std::uint32_t nValue)
{
    const std::size_t a = strPoint.find(',');
    const std::size_t b = a == std::string::npos ? a : strPoint.find(',', a + 1);
    const auto nId = static_cast<std::uint32_t>(std::strtoul(strPoint.c_str(), nullptr, 10));
    // With a single comma b is npos and the length becomes huge, which substr cuts at the end of
    // the text: "7,Start" gives the name "Start" and an empty tag.
    const std::string strName = a == std::string::npos ? "" : strPoint.substr(a + 1, b - a - 1);
    const std::string strTag = b == std::string::npos ? "" : strPoint.substr(b + 1);
    SetPLCPoint(nId, strTag, strName, nValue);
}

std::uint32_t CPLCDeviceInterface::GetPLCValue(std::uint32_t nId) const
{
    const std::size_t i = FindIndex(m_PointIds, nId);
    // An absent id comes back as the size of the id vector, which fails this test because the
    // vectors are equally long. A 0 can therefore also be a stored value.
    return i < m_PointValues.size() ? m_PointValues[i] : 0u;
}

void CPLCDeviceInterface::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    const int nVer = ar.SerializeVersion(PLC_VERSION, "CPLCDeviceInterface");
    // The set of points comes from the device's code; a stored table only gives back what a
    // user may have changed. Reading goes into scratch arrays first, so a damaged record throws
    // before the table is touched; writing stores the table as it is.
    std::vector<std::uint32_t> ids, kinds, values;
    std::vector<std::string> names, tags;
    if (ar.IsStoring())
    {
        ids = m_PointIds;
        kinds = m_PointKinds;
        names = m_PointNames;
        tags = m_PointTags;
        values = m_PointValues;
    }
    // The order of these calls is the layout of the record: ids, kinds, names, tags, values. Older
    // records hold just the names and tags, so the calls around them are skipped.
    if (nVer >= PLC_V3_POINT_TABLE)
    {
        SerializeUIntArray(ar, ids);
        SerializeUIntArray(ar, kinds);
    }
    ar.StringList(names);
    ar.StringList(tags);
    if (nVer >= PLC_V3_POINT_TABLE)
        SerializeUIntArray(ar, values);
    if (ar.IsStoring())
        return;

    if (nVer < PLC_V3_POINT_TABLE)
    {
        // Without stored ids the name links a tag to its point. The first stored match wins, and a
        // point whose name is not found keeps the tag it was registered with.
        for (std::size_t i = 0; i < m_PointNames.size(); ++i)
            for (std::size_t j = 0; j < names.size() && j < tags.size(); ++j)
                if (names[j] == m_PointNames[i])
                {
                    m_PointTags[i] = tags[j];
                    break;
                }
        return;
    }
    // Matched by id, also when the counts agree: a stored table in another order must not give
    // one point another point's settings. A short parallel array restores only the entries it
    // holds.
    for (std::size_t i = 0; i < m_PointIds.size(); ++i)
    {
        const std::size_t j = FindIndex(ids, m_PointIds[i]);
        // A point the archive does not know keeps its registered settings, and stored ids without
        // a point are ignored. With points 1, 2, 3 and stored ids 3, 1, point 1 reads entry 1,
        // point 3 reads entry 0 and point 2 stays.
        if (j == ids.size())
            continue;
        if (j < kinds.size())
            m_PointKinds[i] = kinds[j];
        if (j < names.size())
            m_PointNames[i] = names[j];
        if (j < tags.size())
            m_PointTags[i] = tags[j];
        if (j < values.size())
            m_PointValues[i] = values[j];
    }
}
