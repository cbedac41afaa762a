// A record that compares its versions with bare numbers four times, and is not listed.
#include "control/Bare.h"

void CBare::Serialize(CArchive& ar)
{
    if (ar.IsLoading() && ar.GetObjectSchema() < 2)
        return;
    const int nVer = ar.SerializeVersion(BARE_VERSION, "CBare");
    if (nVer >= 3)
        ar.Field(m_nCount);
    ar.Field(nVer, 2, m_strName);
    if (4 <= nVer)
        ar.Field(m_fRate);
}
