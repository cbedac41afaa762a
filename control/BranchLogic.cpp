#include "control/BranchLogic.h"

#include "control/Denpyou.h"
#include "elements/GLElement.h"
#include "platform/Archive.h"

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CBranchLogic, CObject, 1)

namespace
{
// Versions of the branch logic record.
enum : int
{
    BRANCH_V3_RANGE = 3,   // + range from and to, and the load being judged
    BRANCH_V4_NO_LOAD = 4, // the load being judged is no longer stored
    BRANCH_VERSION = BRANCH_V4_NO_LOAD,
};
} // namespace

void RegisterControlClasses(CRuntimeRegistry& reg)
{
    reg.Add<CBranchLogic>();
    RegisterSlipClasses(reg);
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
    return false; // the rows are not evaluated: a list in use holds as an empty one, never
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
    const int nVer = ar.SerializeVersion(BRANCH_VERSION, "CBranchLogic");
    // Groups are objects of the rule-group class; a record that holds some cannot be read
    // until that class is registered, and the archive then reports the unknown class. The lists
    // own their groups: each is claimed, so a reference to an object held elsewhere is refused.
    if (ar.IsStoring())
    {
        ar.WriteObjectList(m_listFirstRules);
        ar.WriteObjectList(m_listSecondRules);
    }
    else
    {
        DeleteRules();
        ar.ReadOwnedObjectList(m_listFirstRules);
        ar.ReadOwnedObjectList(m_listSecondRules);
    }
    ar.Field(m_bUseFirstRules);
    ar.Field(m_bUseSecondRules);
    ar.Field(m_nModeFlags);
    ar.Field(nVer, BRANCH_V3_RANGE, m_nRangeFrom, 0);
    ar.Field(nVer, BRANCH_V3_RANGE, m_nRangeTo, 0);
    ar.FieldIn(nVer, BRANCH_V3_RANGE, BRANCH_V4_NO_LOAD, m_pCurrentLoad);
}
