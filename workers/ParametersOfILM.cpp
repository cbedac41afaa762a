#include "workers/ParametersOfILM.h"

#include "kernel/VarnameToTypeAndValue.h"
#include "platform/Archive.h"

#include <unordered_set>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CParametersOfILM, CObject, VERSIONABLE_SCHEMA | 1)

void RegisterWorkerClasses(CRuntimeRegistry& reg)
{
    reg.Add<CParametersOfILM>();
}

CParametersOfILM::~CParametersOfILM()
{
    RemoveAll();
}

void CParametersOfILM::RemoveAll()
{
    std::unordered_set<const CObject*> setDone{nullptr};
    for (CVarnameToTypeAndValue* p : m_Variables)
    {
        if (p == nullptr)
            continue;
        if (setDone.insert(p->m_pObject).second)
            delete p->m_pObject;
        if (setDone.insert(p).second)
            delete p;
    }
    m_Variables.clear();
}

void CParametersOfILM::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.WriteObjectList(m_Variables);
        return;
    }
    // The table owns each variable and what it holds; nothing may own them twice.
    const std::size_t nBefore = m_Variables.size();
    ar.ReadOwnedObjectList(m_Variables);
    for (std::size_t i = nBefore; i < m_Variables.size(); ++i)
    {
        if (m_Variables[i] == nullptr)
            continue;
        try
        {
            ar.ClaimOwnership(m_Variables[i]->m_pObject);
        }
        catch (...)
        {
            m_Variables[i]->m_pObject = nullptr; // held elsewhere: not this table's to delete
            throw;
        }
    }
}
