#include "control/BranchLogic.h"

#include "elements/GLElement.h"
#include "platform/Archive.h"

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CBranchLogic, CObject, 1)

void RegisterControlClasses(CRuntimeRegistry& reg)
{
    reg.Add<CBranchLogic>();
}

CBranchLogic::CBranchLogic() = default;

CBranchLogic::~CBranchLogic()
{
    DeleteRules();
}

void CBranchLogic::DeleteRules()
{
    for (CObject* p : m_listFirstRules)
        delete p;
    for (CObject* p : m_listSecondRules)
        delete p;
    m_listFirstRules.clear();
    m_listSecondRules.clear();
}

bool CBranchLogic::EvaluateFirst(CGLElement* pLoad)
{
    m_pCurrentLoad = pLoad;
    return false;   // the rows are not evaluated: a list in use holds as an empty one, never
}

bool CBranchLogic::EvaluateSecond(CGLElement* pLoad)
{
    m_pCurrentLoad = pLoad;
    return false;
}

bool CBranchLogic::EvaluateFirstNegatable(CGLElement* pLoad)
{
    m_pCurrentLoad = pLoad;
    return false;
}

CGLElement* CBranchLogic::ReleaseLoad(CGLElement* pLoad)
{
    CGLElement* pBefore = m_pCurrentLoad;
    if (pLoad == m_pCurrentLoad)
        m_pCurrentLoad = nullptr;
    return pBefore;
}

void CBranchLogic::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring())
    {
        ar << static_cast<std::int32_t>(m_nVersion);
        ar.WriteObjectList(m_listFirstRules);
        ar.WriteObjectList(m_listSecondRules);
        ar << static_cast<std::int32_t>(m_bUseFirstRules) << static_cast<std::int32_t>(m_bUseSecondRules)
           << static_cast<std::int32_t>(m_nModeFlags) << static_cast<std::int32_t>(m_nRangeFrom)
           << static_cast<std::int32_t>(m_nRangeTo);
        return;
    }
    const int nVersion = ar.SerializeVersion(m_nVersion, "CBranchLogic");
    std::int32_t nUse1 = 0, nUse2 = 0, nMode = 0, nFrom = 0, nTo = 0;
    DeleteRules();
    // Groups are objects of the rule-group class; a record that holds some cannot be read
    // until that class is registered, and the archive then reports the unknown class. The lists
    // own their groups: each is claimed, so a reference to an object held elsewhere is refused.
    ar.ReadOwnedObjectList(m_listFirstRules);
    ar.ReadOwnedObjectList(m_listSecondRules);
    ar >> nUse1 >> nUse2 >> nMode;
    if (nVersion >= 3)
        ar >> nFrom >> nTo;
    if (nVersion == 3)
    {
        CGLElement* pLoad = nullptr;
        ar >> pLoad;
        m_pCurrentLoad = pLoad;
    }
    m_bUseFirstRules = nUse1;
    m_bUseSecondRules = nUse2;
    m_nModeFlags = nMode;
    m_nRangeFrom = nFrom;
    m_nRangeTo = nTo;
    m_nVersion = 4;
}
