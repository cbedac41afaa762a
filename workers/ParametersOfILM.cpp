/*
 * Stores and looks up the variables of the instruction language, and registers the worker, walking
 * and route classes together with a selection command. The typed getters and setters are
 * conversions over GetString and SetValue, which first ask GlobalTableFor whether the name belongs
 * to the document's table and otherwise search m_Variables through Find. GetList, SetList and
 * IsList skip that redirection. Deleting a held object and claiming it after a load both walk it
 * with ForEachHeld, so the set claimed matches the set deleted later.
 */
#include "workers/ParametersOfILM.h"

#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "document/SelectionCommands.h"
#include "kernel/VarnameToTypeAndValue.h"
#include "platform/Archive.h"
#include "platform/ObList.h"
#include "platform/Text.h"
#include "workers/GLInstructionListMan.h"
#include "workers/LocationRouteMaker.h"
#include "workers/walking/ClimbAction.h"
#include "workers/walking/GLAnimateMan.h"
#include "workers/walking/GLAnimateMan2.h"
#include "workers/walking/GLAreaDevice.h"
#include "workers/walking/GLMan.h"
#include "workers/walking/GLStraightStairway.h"
#include "workers/walking/GLWorkerSetupManager.h"
#include "workers/walking/GotoAction.h"
#include "workers/walking/ManFloorMoveManager.h"

#include <exception>
#include <unordered_set>
#include <vector>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CParametersOfILM, CObject, VERSIONABLE_SCHEMA | 1)

namespace
{
constexpr unsigned ID_SHOW_VARIABLES = 33943;

// The selected worker shows its variables window; any other selection does nothing.
void ShowVariablesOfSelectedWorker(CQoremuDoc& doc)
{
    // With nothing selected the cast gives null as well, so the command needs no separate check.
    if (auto* pWorker = dynamic_cast<CGLInstructionListMan*>(doc.GetSelectedElement()))
        pWorker->ShowVariablesDialog();
}

// Visits an object and, for an object list, everything it holds, lists inside lists included;
// with an explicit stack, so a deep chain of lists cannot exhaust the call stack.
template <class TVisit> void ForEachHeld(CObject* pObject, TVisit visit)
{
    std::vector<CObject*> pending{pObject};
    while (!pending.empty())
    {
        CObject* p = pending.back();
        pending.pop_back();
        // A null object is skipped, so callers may pass a variable that holds nothing.
        if (p == nullptr)
            continue;
        // Pushed from last to first so that elements come off the stack in list order: a list L of
        // A, M and C, where M is a list holding B, is visited as L, A, M, B, C.
        if (auto* pList = dynamic_cast<CObList*>(p))
            for (std::size_t i = pList->GetCount(); i-- > 0;)
                pending.push_back(pList->GetAt(i));
        visit(p);
    }
}
} // namespace

void RegisterWorkerClasses(CRuntimeRegistry& reg)
{
    reg.Add<CParametersOfILM>();
    // Walking
    reg.Add<CYRotateAction>();
    reg.Add<CGotoAction>();
    reg.Add<CXYZPointForClimb>();
    reg.Add<CPointListClimbAction>();
    reg.Add<CGLAreaDevice>();
    reg.Add<CGLStraightStairway>();
    reg.Add<CManFloorMoveManager>();
    reg.Add<CManFloorMoveManagerData>();
    reg.Add<CManDeviceEntry>();
    reg.Add<CGLWorkerSetupManager>();
    reg.Add<CGLMan>();
    reg.Add<CGLAnimateMan>();
    reg.Add<CGLAnimateMan2>();
    // The worker
    reg.Add<CGLInstructionListMan>();
    reg.Add<CWorkerResearchParam>();
    reg.Add<CLocationRoutePoint>();
    reg.Add<CLocationRouteMaker>();
    // The document's command on a selected worker.
    RegisterSelectionCommand(ID_SHOW_VARIABLES, &ShowVariablesOfSelectedWorker);
}

CParametersOfILM::~CParametersOfILM()
{
    RemoveAll();
}

// Linear search with exact letter case; null entries are passed over and the first match wins. The
// table keeps ownership of the result.
CVarnameToTypeAndValue* CParametersOfILM::Find(std::string_view strName) const
{
    for (CVarnameToTypeAndValue* p : m_Variables)
        if (p && p->m_strName == strName)
            return p;
    return nullptr;
}

CParametersOfILM* CParametersOfILM::GlobalTableFor(std::string_view strName) const
{
    if (m_pDocument == nullptr || !strName.starts_with('%'))
        return nullptr;
    // Without a global table of this class the cast gives null, and the "%" name is then kept in
    // this table.
    auto* pGlobal =
        dynamic_cast<CParametersOfILM*>(m_pDocument->GetRecord().m_pGlobalVariables.get());
    // The global table gets null for itself; this ends the forwarding in GetString and SetValue
    // after one hop.
    return pGlobal == this ? nullptr : pGlobal;
}

std::string CParametersOfILM::GetString(std::string_view strName) const
{
    if (const CParametersOfILM* pGlobal = GlobalTableFor(strName))
        return pGlobal->GetString(strName);
    const CVarnameToTypeAndValue* p = Find(strName);
    return p ? p->m_strValue : std::string();
}

// Text other than "TRUE" reads as false: "true" gives true, "1" gives false.
bool CParametersOfILM::GetBool(std::string_view strName) const
{
    return qtext::EqualsNoCase(GetString(strName), "TRUE");
}

int CParametersOfILM::GetInt(std::string_view strName) const
{
    return qtext::Atoi(GetString(strName));
}

float CParametersOfILM::GetFloat(std::string_view strName) const
{
    return static_cast<float>(qtext::Atof(GetString(strName)));
}

void CParametersOfILM::SetString(std::string_view strName, std::string_view strText)
{
    SetValue(strName, strText, CVarnameToTypeAndValue::TYPE_STRING);
}

void CParametersOfILM::SetBool(std::string_view strName, bool b)
{
    SetValue(strName, b ? "TRUE" : "FALSE", CVarnameToTypeAndValue::TYPE_BOOL);
}

void CParametersOfILM::SetInt(std::string_view strName, int n)
{
    SetValue(strName, qtext::Format("%d", n), CVarnameToTypeAndValue::TYPE_INTEGER);
}

void CParametersOfILM::SetFloat(std::string_view strName, float f)
{
    // Values are rounded to the stored decimals: 0.0000004 is kept as "0.000000" and reads back as
    // 0.
    SetValue(strName, qtext::Format("%f", static_cast<double>(f)),
             CVarnameToTypeAndValue::TYPE_FLOAT);
}

void CParametersOfILM::SetValue(std::string_view strName, std::string_view strText, int nType)
{
    if (CParametersOfILM* pGlobal = GlobalTableFor(strName))
        return pGlobal->SetValue(strName, strText, nType);
    CVarnameToTypeAndValue* p = Find(strName);
    if (p == nullptr)
    {
        p = new CVarnameToTypeAndValue;
        p->m_strName = strName;
        m_Variables.push_back(p);
    }
    // The type follows the last write, so a variable that holds an object stops being a list for
    // IsList, while GetList still returns the object.
    p->m_strValue = strText;
    p->m_nType = nType;
}

CObject* CParametersOfILM::GetList(std::string_view strName) const
{
    const CVarnameToTypeAndValue* p = Find(strName);
    return p ? p->m_pObject : nullptr;
}

// The new object must not be an element inside the one held before, since that one is deleted with
// everything in it. Null empties the variable but leaves it typed as an object.
void CParametersOfILM::SetList(std::string_view strName, CObject* pObject)
{
    CVarnameToTypeAndValue* p = Find(strName);
    if (p == nullptr)
    {
        p = new CVarnameToTypeAndValue;
        p->m_strName = strName;
        m_Variables.push_back(p);
    }
    else if (p->m_pObject == pObject)
    {
        // Storing the held object again must not reach the delete below, which would leave the
        // variable pointing at freed memory.
        return;
    }
    else
    {
        DeleteListObject(p->m_pObject);
    }
    p->m_pObject = pObject;
    p->m_nType = CVarnameToTypeAndValue::TYPE_OBJECT;
}

void CParametersOfILM::DeleteListObject(CObject* pObject)
{
    // Everything is collected before the first delete, because a list has to be read while it
    // still exists. The set lets an object reachable twice be deleted once.
    std::vector<CObject*> held;
    std::unordered_set<CObject*> seen;
    ForEachHeld(pObject,
                [&](CObject* p)
                {
                    if (seen.insert(p).second)
                        held.push_back(p);
                });
    for (CObject* p : held)
        delete p;
}

bool CParametersOfILM::IsList(std::string_view strName) const
{
    const CVarnameToTypeAndValue* p = Find(strName);
    return p && p->m_nType == CVarnameToTypeAndValue::TYPE_OBJECT;
}

void CParametersOfILM::GetNames(std::vector<std::string>& names) const
{
    names.clear();
    for (const CVarnameToTypeAndValue* p : m_Variables)
        if (p)
            names.push_back(p->m_strName);
}

void CParametersOfILM::RemoveAll()
{
    for (CVarnameToTypeAndValue* p : m_Variables)
    {
        if (p == nullptr)
            continue;
        // Duplicates are detected within one variable only, so two variables must never hold the
        // same object.
        DeleteListObject(p->m_pObject);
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
    // A list cut short keeps the variables read before the damage, and they claim what they
    // hold like the others: the reader must not also keep those objects as nobody's.
    const std::size_t nBefore = m_Variables.size();
    // Only an archive exception is held back until the claims below are made; others leave at
    // once.
    std::exception_ptr pDamage;
    try
    {
        ar.ReadOwnedObjectList(m_Variables);
    }
    catch (const CArchiveException&)
    {
        pDamage = std::current_exception();
    }
    // Loading appends, so claiming starts at the first new entry and leaves earlier ones alone.
    for (std::size_t i = nBefore; i < m_Variables.size(); ++i)
    {
        CVarnameToTypeAndValue* p = m_Variables[i];
        if (p == nullptr)
            continue;
        // The table deletes the held object with every list level inside it: it claims them all.
        std::vector<const CObject*> claimed;
        try
        {
            ForEachHeld(p->m_pObject,
                        [&](CObject* pHeld)
                        {
                            ar.ClaimOwnership(pHeld);
                            // Noted only after the claim succeeded, so the rollback releases
                            // nothing this variable did not claim.
                            claimed.push_back(pHeld);
                        });
        }
        catch (...)
        {
            // If a list L holds A and B and the claim on B throws, L and A are released again and
            // the variable lets go of the whole list.
            for (const CObject* pHeld : claimed)
                ar.ReleaseOwnership(pHeld);
            p->m_pObject = nullptr; // held elsewhere: not this table's to delete
            throw;
        }
    }
    if (pDamage)
        std::rethrow_exception(pDamage);
}
