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
    if (ar.IsStoring())
    {
        ar << static_cast<std::int32_t>(m_nVersion) << static_cast<std::int32_t>(m_nState)
           << static_cast<std::int32_t>(m_nValue1) << static_cast<std::int32_t>(m_nValue2);
        return;
    }
    // The stored version is read past: every version holds the same three words.
    std::int32_t nStored = 0, nState = 0, n1 = 0, n2 = 0;
    ar >> nStored >> nState >> n1 >> n2;
    m_nState = nState;
    m_nValue1 = n1;
    m_nValue2 = n2;
}
