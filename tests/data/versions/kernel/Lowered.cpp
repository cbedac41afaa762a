// A listed record that has come down from three bare version comparisons to one.
#include "kernel/Lowered.h"

void CLowered::Serialize(CArchive& ar)
{
    const int nVer = ar.SerializeVersion(LOWERED_VERSION, "CLowered");
    ar.Field(nVer, LOWERED_V2_NAME, m_strName);
    ar.FieldIn(nVer, LOWERED_V2_NAME, 4, m_nOld);
}
