#include "elements/BlockProperty.h"

#include <cmath>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CBlockProperty, CObject, VERSIONABLE_SCHEMA | 1)

namespace
{
constexpr int BLOCK_PROPERTY_VERSION = 1; // one layout so far
} // namespace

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
    // One layout whatever the version word says: the word is not looked at.
    ar.SerializeVersion(BLOCK_PROPERTY_VERSION, CArchive::EVERY_VERSION, "CBlockProperty");
    ar.Field(m_strZoneId);
    ar.Field(m_nKind);
    ar.Field(m_fValue);
    // A speed that is no number would carry the walker off to nowhere: such a file is damaged.
    if (ar.IsLoading() && !std::isfinite(m_fValue))
        throw CArchiveException(CArchiveException::generic,
                                "zone speed: the value is not a number");
}
