// A record with the short version name and a bare version written: two, one allowed.
#include "workers/Short.h"

void CShort::Serialize(CArchive& ar)
{
    const int v = ar.SerializeVersion(2, "CShort");
    if (v > 1)
        ar.Field(m_nValue);
}
