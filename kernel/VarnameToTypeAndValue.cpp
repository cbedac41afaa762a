#include "kernel/VarnameToTypeAndValue.h"

#include "platform/Archive.h"

#include <cstdint>

#include "platform/Safeguards.h"

// Schema 1 records held no type code, so a variable read from them had no defined type;
// schema 2 appends it.
IMPLEMENT_SERIAL(CVarnameToTypeAndValue, CObject, VERSIONABLE_SCHEMA | 2)

namespace
{
enum : unsigned int
{
    VARIABLE_SCHEMA1 = 1,      // name, value, object
    VARIABLE_SCHEMA2_TYPE = 2, // + type code
};
} // namespace

void CVarnameToTypeAndValue::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar << m_strName << m_strValue;
        ar.WriteObject(m_pObject);
        ar << static_cast<std::int32_t>(m_nType);
        return;
    }
    unsigned int nSchema = ar.GetObjectSchema();
    if (nSchema == 0xFFFFFFFFu)
        nSchema = VARIABLE_SCHEMA2_TYPE; // read in place by an owner of the current format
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
    else
        m_nType = m_pObject ? TYPE_OBJECT : TYPE_STRING;
}
