#include "platform/Object.h"

#include "platform/Safeguards.h"

const CRuntimeClass CObject::classCObject = {"CObject", 0xFFFFu, nullptr, nullptr};

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject != nullptr ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    for (const CRuntimeClass* pClass = this; pClass != nullptr; pClass = pClass->m_pBaseClass)
    {
        if (pClass == pBaseClass)
            return true;
    }
    return false;
}

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

void CObject::Serialize(CArchive&)
{
    // A plain object has no record of its own.
}

bool CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

CRuntimeRegistry& CRuntimeRegistry::Global()
{
    static CRuntimeRegistry s_registry;
    return s_registry;
}

void CRuntimeRegistry::Add(const CRuntimeClass* pClass)
{
    if (pClass == nullptr || !m_ByName.emplace(pClass->m_lpszClassName, pClass).second)
        return;
    m_aClasses.push_back(pClass);
}

const CRuntimeClass* CRuntimeRegistry::Find(std::string_view strName) const
{
    const auto it = m_ByName.find(strName);
    return it != m_ByName.end() ? it->second : nullptr;
}
