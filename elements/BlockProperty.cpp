#include "elements/BlockProperty.h"

#include <cmath>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CBlockProperty, CObject, VERSIONABLE_SCHEMA | 1)

void CBlockProperty::CopyFrom(const CBlockProperty& other)
{
    if (&other == this)
        return;
    m_strZoneId = other.m_strZoneId;
    m_nKind = other.m_nKind;
    m_fValue = other.m_fValue;
}

void CBlockProperty::Serialize(CArchive& ar)
{
    // The stored version word is 1 in every record written so far; a newer one may hold fields
    // this program would misread.
    ar.SerializeVersion(1, "CBlockProperty");
    ar.Field(m_strZoneId);
    ar.Field(m_nKind);
    ar.Field(m_fValue);
    if (ar.IsLoading() && !std::isfinite(m_fValue))
        throw CArchiveException(CArchiveException::generic,
                                "zone speed: the value is not a number");
}
