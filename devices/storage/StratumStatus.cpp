#include "devices/storage/StratumStatus.h"

#include "platform/Archive.h"

#include <cstdint>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(clsStatus, CObject, VERSIONABLE_SCHEMA | 1)

void RegisterStratumStatusClasses(CRuntimeRegistry& reg)
{
    reg.Add<clsStatus>();
}

void clsStatus::Serialize(CArchive& ar)
{
    // Every version holds the same three words: the stored version is read past.
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "clsStatus");
    ar.Field<std::int32_t>(m_nState);
    ar.Field<std::int32_t>(m_nValue1);
    ar.Field<std::int32_t>(m_nValue2);
}
