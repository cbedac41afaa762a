// The sorter's home records and their archive forms.
#include "control/shipping/HomeNo.h"

#include "platform/Archive.h"
#include "platform/ObList.h"

#include <algorithm>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CHomeNo, CObject, VERSIONABLE_SCHEMA | 2)
IMPLEMENT_SERIAL(CHomeNoInfo, CObject, VERSIONABLE_SCHEMA | 2)

namespace
{
// Versions of the home records (the place and the home alike).
enum : int
{
    HOME_V1 = 1,        // the version word alone
    HOME_V2_FIELDS = 2, // + the place's code and status; the home's activity, number and text
    HOME_VERSION = HOME_V2_FIELDS,
};
// A newer record is refused (SerializeVersion): fields a later version adds would be read as the
// code list's.
// The schema from which the records hold anything.
constexpr unsigned int HOME_SCHEMA_V2_RECORD = 2;
// A home never holds more places than this; a longer list is a damaged file.
constexpr std::uint32_t MAX_CODES = 1000;
constexpr std::uint32_t MAX_HOMES = 10000;

// Appends the objects of an object-list record to an owned list one by one, so a read that
// fails half-way leaves the list owning everything it was given.
template <class T> void ReadOwnedList(CArchive& ar, std::vector<T*>& list, std::uint32_t nMax)
{
    const std::uint32_t nCount = ar.ReadCount();
    ar.CheckCount(nCount, 2);
    if (nCount > nMax || list.size() + nCount > nMax)
        throw CArchiveException(CArchiveException::badIndex,
                                std::string(RUNTIME_CLASS(T)->m_lpszClassName) + ": list too long");
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        CObject* pObject = ar.ReadObject(RUNTIME_CLASS(T));
        ar.ClaimOwnership(pObject);
        if (pObject != nullptr)
            list.push_back(static_cast<T*>(pObject));
    }
}

// The schema the archive recorded for the object being read: records of schema 1 hold nothing.
bool IsReadableSchema(CArchive& ar)
{
    const unsigned int nSchema = ar.GetObjectSchema();
    return nSchema == 0xFFFFFFFFu || nSchema >= HOME_SCHEMA_V2_RECORD;
}
} // namespace

void CHomeNo::Serialize(CArchive& ar)
{
    if (ar.IsLoading() && !IsReadableSchema(ar))
        return;
    const int nVer = ar.SerializeVersion(HOME_VERSION, "CHomeNo");
    ar.Field(nVer, HOME_V2_FIELDS, m_strCode);
    ar.Field(nVer, HOME_V2_FIELDS, m_nStatus);
    m_nVersion = HOME_VERSION;
}

CHomeNoInfo::~CHomeNoInfo()
{
    DeleteCodes();
}

void CHomeNoInfo::DeleteCodes()
{
    for (CHomeNo* p : m_listCodes)
        delete p;
    m_listCodes.clear();
}

bool CHomeNoInfo::HoldsCode(const std::string& strCode) const
{
    return std::any_of(m_listCodes.begin(), m_listCodes.end(),
                       [&](const CHomeNo* p) { return p != nullptr && p->m_strCode == strCode; });
}

bool CHomeNoInfo::TakeCode(const std::string& strCode)
{
    for (CHomeNo* p : m_listCodes)
    {
        if (p != nullptr && p->m_strCode == "0000")
        {
            p->m_strCode = strCode;
            p->m_nStatus = 0;
            return true;
        }
    }
    return false;
}

void CHomeNoInfo::Serialize(CArchive& ar)
{
    CObList codes;
    if (ar.IsLoading() && !IsReadableSchema(ar))
        return;
    const int nVer = ar.SerializeVersion(HOME_VERSION, "CHomeNoInfo");
    ar.Field(nVer, HOME_V2_FIELDS, m_bActive);
    ar.Field(nVer, HOME_V2_FIELDS, m_strHomeNo);
    ar.Field(nVer, HOME_V2_FIELDS, m_strText);
    if (ar.IsStoring())
    {
        m_nVersion = HOME_VERSION;
        codes.m_aObjects.assign(m_listCodes.begin(), m_listCodes.end());
        SerializeOwnedObList(ar, codes, RUNTIME_CLASS(CHomeNo));
        return;
    }
    ReadOwnedList(ar, m_listCodes, MAX_CODES);
    m_nVersion = HOME_VERSION;
}

void DeleteHomeList(std::vector<CHomeNoInfo*>& list)
{
    for (CHomeNoInfo* p : list)
        delete p;
    list.clear();
}

void SerializeHomeList(CArchive& ar, std::vector<CHomeNoInfo*>& list)
{
    CObList homes;
    if (ar.IsStoring())
    {
        homes.m_aObjects.assign(list.begin(), list.end());
        SerializeOwnedObList(ar, homes, RUNTIME_CLASS(CHomeNoInfo));
        return;
    }
    ReadOwnedList(ar, list, MAX_HOMES);
}
