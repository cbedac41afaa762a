#include "kernel/VarnameToTypeAndValue.h"

#include "platform/Archive.h"

#include <cstdint>

#include "platform/Safeguards.h"

// The record is name, value text and held object (schema 1), as other programs write and read
// it; the type code is not stored. Earlier builds of this program appended the type code as
// schema 2, so the class stays versionable to read those files too.
IMPLEMENT_SERIAL(CVarnameToTypeAndValue, CObject, VERSIONABLE_SCHEMA | 1)

namespace
{
enum : unsigned int
{
    VARIABLE_SCHEMA1 = 1,      // name, value, object
    VARIABLE_SCHEMA2_TYPE = 2, // + type code (written by earlier builds only)
};
} // namespace

void CVarnameToTypeAndValue::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar << m_strName << m_strValue;
        ar.WriteObject(m_pObject);
        return;
    }
    unsigned int nSchema = ar.GetObjectSchema();
    if (nSchema == 0xFFFFFFFFu)
        nSchema = VARIABLE_SCHEMA1; // read in place by an owner of the current format
    if (nSchema > VARIABLE_SCHEMA2_TYPE)
        throw CArchiveException(CArchiveException::badSchema,
                                "A variable record has schema " + std::to_string(nSchema) +
                                    "; this program reads up to schema 2.");
    ar >> m_strName >> m_strValue;
    m_pObject = static_cast<CObject*>(ar.ReadObject(RUNTIME_CLASS(CObject)));
    if (nSchema >= VARIABLE_SCHEMA2_TYPE)
    {
        std::int32_t nType = TYPE_STRING;
        ar >> nType;
        m_nType = nType;
    }
    else // no stored type: a variable that holds an object is a list, any other a text
        m_nType = m_pObject ? TYPE_OBJECT : TYPE_STRING;
}
