// Feeds arbitrary bytes to the archive's object reader: an optional model header, then object
// references until the bytes run out. Whatever the bytes, the reader either succeeds or throws
// CArchiveException; and what it read, written again, reads back and writes the same bytes.
#include "platform/Archive.h"
#include "platform/DateTime.h"
#include "platform/ObList.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
// A versionable record with a field of every kind.
class CFuzzItem : public CObject
{
    DECLARE_SERIAL(CFuzzItem)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
        {
            ar << m_nValue << m_strText << m_dt;
            ar.WriteValueArray(m_aValues);
            ar.WriteStringList(m_aTexts);
            ar.WriteObject(m_pOther);
        }
        else
        {
            ar.GetObjectSchema();
            ar >> m_nValue >> m_strText >> m_dt;
            ar.ReadValueArray(m_aValues);
            ar.ReadStringList(m_aTexts);
            m_pOther = ar.ReadObject(RUNTIME_CLASS(CObject));
        }
    }

    std::int32_t m_nValue = 0;
    std::string m_strText;
    CDateTime m_dt;
    std::vector<double> m_aValues;
    std::vector<std::string> m_aTexts;
    CObject* m_pOther = nullptr;
};
IMPLEMENT_SERIAL(CFuzzItem, CObject, VERSIONABLE_SCHEMA | 1)

// A fixed-schema record that insists on a list of items.
class CFuzzFixed : public CObject
{
    DECLARE_SERIAL(CFuzzFixed)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
        {
            ar << m_f;
            ar.WriteBool(m_b);
            ar.WriteObjectList(m_aItems);
        }
        else
        {
            ar >> m_f;
            m_b = ar.ReadBool();
            ar.ReadObjectList(m_aItems);
        }
    }

    float m_f = 0.0f;
    bool m_b = false;
    std::vector<CFuzzItem*> m_aItems;
};
IMPLEMENT_SERIAL(CFuzzFixed, CObject, 2)

constexpr int MAX_TOP_LEVEL = 64;

// Reads the top-level objects; false when the archive refused the bytes.
bool ReadAll(CArchive& ar, std::vector<CObject*>& aTop)
{
    try
    {
        ar.ReadHeader("Version Checker");
        while (ar.GetBytesLeft() > 0 && aTop.size() < MAX_TOP_LEVEL)
            aTop.push_back(ar.ReadObject(nullptr));
        return true;
    }
    catch (const CArchiveException&)
    {
        return false;
    }
}

std::vector<std::uint8_t> WriteAll(const std::vector<CObject*>& aTop)
{
    CArchive ar;
    for (const CObject* pObject : aTop)
        ar.WriteObject(pObject);
    return ar.GetBuffer();
}

void DeleteLoaded(const CArchive& ar)
{
    for (CObject* pObject : ar.GetLoadedObjects())
        delete pObject;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CRuntimeRegistry& reg = CRuntimeRegistry::Global();
    RegisterPlatformClasses(reg);
    reg.Add<CFuzzItem>();
    reg.Add<CFuzzFixed>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    CArchive first(std::vector<std::uint8_t>(pData, pData + nSize));
    std::vector<CObject*> aTop;
    if (ReadAll(first, aTop))
    {
        // Written once, the bytes are stable: reading and writing them again changes nothing.
        const std::vector<std::uint8_t> aOnce = WriteAll(aTop);
        CArchive second(aOnce);
        std::vector<CObject*> aTopAgain;
        if (!ReadAll(second, aTopAgain) || WriteAll(aTopAgain) != aOnce)
            std::abort();
        DeleteLoaded(second);
    }
    DeleteLoaded(first);
    return 0;
}
