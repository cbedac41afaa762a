#include "elements/TEVRADeviceInfo.h"

#include "platform/Archive.h"

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CTEVRADeviceInfo, CObject, VERSIONABLE_SCHEMA | 1)

void CTEVRADeviceInfo::SetDefaults()
{
    m_nVersion = 1;
    for (std::string& str : m_strInfo)
        str.clear();
    for (std::int32_t& n : m_nInfo)
        n = 0;
}

void CTEVRADeviceInfo::Serialize(CArchive& ar)
{
    // Text 8 is declared before values 19..24 but stored after them.
    auto texts = [&](int nFrom, int nTo)
    {
        for (int i = nFrom; i <= nTo; ++i)
            ar.Field(m_strInfo[i - 1]);
    };
    auto values = [&](int nFrom, int nTo)
    {
        for (int i = nFrom; i <= nTo; ++i)
            ar.Field(m_nInfo[i - 1]);
    };
    // Every stored version holds these fields: the version word is read and set aside.
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CTEVRADeviceInfo");
    if (ar.IsLoading())
        ar.GetObjectSchema();
    texts(1, 3);
    values(1, 4);
    texts(4, 4);
    values(5, 11);
    texts(5, 6);
    values(12, 18);
    texts(7, 7);
    values(19, 24);
    texts(8, 8);
}
