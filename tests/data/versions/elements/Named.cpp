// Named versions only: none of the numbers compared here is a version.
#include "elements/Named.h"

#include <array>

namespace
{
enum : int
{
    NAMED_V1 = 1,
    NAMED_V2_COUNT = 2,
    NAMED_VERSION = NAMED_V2_COUNT,
};

// Outside a function taking an archive the short "v" is any value.
int Clamp(int v)
{
    return v < 0 ? 0 : v;
}
} // namespace

void CNamed::Serialize(CArchive& ar)
{
    const int nVer = ar.SerializeVersion(NAMED_VERSION, "CNamed");
    // Older records (nVer < 2) hold no count.
    ar.Field(nVer, NAMED_V2_COUNT, m_nCount);
    ar.Field(nVer, NAMED_V2_COUNT, m_nLimit, 100);
    std::array<int, 4> aVersions{};
    for (int i = 0; i < 4; ++i)
        ar.Field(aVersions[i]);
    /* A block comment: nVer > 3
       over two lines: v == 1 */
    if (ar.IsLoading() && m_nCount > 100)
        throw CArchiveException(CArchiveException::generic, "count above 100 (nVer >= 2)");
    if (ar.GetObjectSchema() == 0xFFFFFFFFu)
        m_nCount = Clamp(m_nCount);
}
