#include "devices/conveyors/AnchorTable.h"

#include "platform/Archive.h"

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CAnchorTable, CObject, VERSIONABLE_SCHEMA | 1)

void CAnchorTable::Serialize(CArchive& ar)
{
    // The stored version word is read and not used: every version has the same fields.
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CAnchorTable");
    ar.Field(m_strSecond);
    ar.Field(m_strFirst);
    ar.Field(m_nWord);
}
