// Object lists and string lists held by variables. A variable owns its list and an object list
// owns its elements, so the commands hand out copies, or move an element out of its list: no
// object is ever held by two variables.
#include "control/DepalRule.h"
#include "data/OrderRecords.h"
#include "data/PickingRecords.h"
#include "instructions/CommandHandlers.h"
#include "kernel/Message.h"
#include "kernel/TextFunctions.h"
#include "platform/ObList.h"
#include "workers/GLInstructionListMan.h"

#include <memory>

#include "platform/Safeguards.h"

namespace
{
// Copies the object as a T when it is one, and gives null otherwise; a null pointer also gives
// null, since dynamic_cast passes null through. The result is a T exactly, whatever more derived
// kind the object may be.
template <class T> CObject* CopyAs(const CObject* pObject)
{
    const auto* p = dynamic_cast<const T*>(pObject);
    return p ? new T(*p) : nullptr;
}

// The copy the list commands hand out: a record of a copyable kind, or an object list of order
// lines; null for anything else.
CObject* CopyListElement(const CObject* pObject)
{
    // The first kind that matches decides the type of the copy. If one kind derives from another,
    // the derived one must stand earlier in this row, or its own part would be left out of the
    // copy.
    for (auto copy : {&CopyAs<CPickingInfo>, &CopyAs<CPickingReturnInfo>,
                      &CopyAs<CPickingResultInfo>, &CopyAs<CDeliveryInfo>, &CopyAs<COrderData>})
        if (CObject* pCopy = copy(pObject))
            return pCopy;
    const auto* pList = dynamic_cast<const CObList*>(pObject);
    if (pList == nullptr)
        return nullptr;
    // Just one level of nesting is copied: an element that is itself a list, or any record other
    // than an order line, makes the whole copy fail. An empty list gives an empty list, not null.
    auto pCopy = std::make_unique<CObList>();
    for (const CObject* pElement : *pList)
    {
        CObject* pLine = CopyAs<COrderData>(pElement);
        if (pLine == nullptr)
        {
            // The lines copied so far belong to the half-built list, so list and elements are
            // deleted together; release() keeps the unique_ptr from deleting the list a second
            // time.
            CParametersOfILM::DeleteListObject(pCopy.release());
            return nullptr;
        }
        pCopy->AddTail(pLine);
    }
    return pCopy.release();
}

// The arguments the list handlers share, looked up once per command. It holds references and a
// borrowed pointer, so it must not outlive the handler call that made it.
struct SListArgs
{
    CGLInstructionListMan& worker;
    CMessage& line;
    CParametersOfILM& vars;
    CObject* pList; // held by the variable that "List" names as written

    // Objects and Texts tell the two list kinds apart. At most one is expected to be non-null;
    // both are null when the variable holds no list, and the handlers test for that themselves.
    CObList* Objects() const { return dynamic_cast<CObList*>(pList); }
    CStringList* Texts() const { return dynamic_cast<CStringList*>(pList); }
    std::string Text(const char* pszName) const { return line.GetStringParam(pszName); }

    // An element into "Element": an object list's element object, or a string list's text.
    void GiveElement(CObject* pObject) const { vars.SetList(Text("Element"), pObject); }
    void GiveText(const std::string& str) const { worker.SetStringVariable(line, "Element", str); }
};

// Looks the list up without checking it, so a missing list shows as a null pList and each handler
// chooses between failing and answering false.
SListArgs Args(CInstructionCommandTable& table, CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    CParametersOfILM& vars = worker.GetVariables();
    return {worker, line, vars, vars.GetList(line.GetStringParam("List"))};
}

void NewList(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    std::string strName;
    // The name is settled before the list is allocated, so a failure here leaves no list without
    // an owner.
    if (!table.GetWorker().GetVariableArgName(line, "List", strName))
        FailCommand();
    CObject* pList = strKeyword == "NEW_STRINGLIST" ? static_cast<CObject*>(new CStringList)
                                                    : static_cast<CObject*>(new CObList);
    table.GetWorker().SetListVariable(strName, pList);
}

// Adds a copy of "Element" to the head or tail, so the source variable keeps its own object. An
// order list given as the element is spliced in line by line, not nested.
void AddElement(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    const SListArgs a = Args(table, line);
    const bool bHead = strKeyword == "ADD_LIST_HEAD";
    if (CObList* pList = a.Objects())
    {
        CObject* pCopy = CopyListElement(a.vars.GetList(a.Text("Element")));
        if (pCopy == nullptr)
            FailCommand();
        auto* pLines = dynamic_cast<CObList*>(pCopy);
        // The copies are gathered in one vector whether one record or a list came back. An empty
        // source list gives an empty vector, and the command then succeeds without adding
        // anything.
        std::vector<CObject*> elements = pLines
                                             ? std::vector<CObject*>(pLines->begin(), pLines->end())
                                             : std::vector<CObject*>{pCopy};
        if (pLines)
        {
            // The vector now carries the line copies, so the temporary list has to let go of them
            // before it is deleted.
            pLines->RemoveAll();
            delete pLines;
        }
        // Adding at the head reverses the order, so the vector is walked backwards: A, B put
        // before X goes B X, then A B X.
        if (bHead)
            for (auto it = elements.rbegin(); it != elements.rend(); ++it)
                pList->AddHead(*it);
        else
            for (CObject* p : elements)
                pList->AddTail(p);
    }
    else if (CStringList* pTexts = a.Texts())
    {
        const std::string str = a.worker.GetArgString(line, "Element", 0);
        pTexts->m_aTexts.insert(bHead ? pTexts->m_aTexts.begin() : pTexts->m_aTexts.end(), str);
    }
    else
    {
        FailCommand();
    }
}

// Serves four keywords: the ending picks the end of the list, the beginning picks moving or
// copying. An empty list fails the command in either case.
void TakeElement(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    const SListArgs a = Args(table, line);
    const bool bHead = strKeyword.ends_with("_HEAD");
    const bool bRemove = strKeyword.starts_with("REMOVE_");
    if (CObList* pList = a.Objects())
    {
        if (pList->IsEmpty())
            FailCommand();
        // The emptiness test above must come first, because the count is unsigned and 0 - 1 would
        // wrap to a huge index.
        const std::size_t nAt = bHead ? 0 : pList->GetCount() - 1;
        CObject* pElement = pList->GetAt(nAt);
        if (bRemove)
        {
            // The element leaves the list before the variable receives it, so it has one owner at
            // a time. No copy is needed, so kinds that CopyListElement refuses can still be
            // removed.
            pList->RemoveAt(nAt);
            a.GiveElement(pElement);
            return;
        }
        CObject* pCopy = CopyListElement(pElement);
        if (pCopy == nullptr)
            FailCommand();
        a.GiveElement(pCopy);
    }
    else if (CStringList* pTexts = a.Texts())
    {
        std::vector<std::string>& texts = pTexts->m_aTexts;
        if (texts.empty())
            FailCommand();
        // Taken by value, as erasing the entry would leave a reference to it dangling.
        const std::string str = bHead ? texts.front() : texts.back();
        if (bRemove)
            texts.erase(bHead ? texts.begin() : texts.end() - 1);
        a.GiveText(str);
    }
    else
    {
        FailCommand();
    }
}

// The number of elements of an object or string list; -1 for anything else.
long ListCount(const SListArgs& a)
{
    if (const CObList* p = a.Objects())
        return static_cast<long>(p->GetCount());
    if (const CStringList* p = a.Texts())
        return static_cast<long>(p->m_aTexts.size());
    return -1;
}

void IsEmpty(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    const long nCount = ListCount(Args(table, line));
    const bool bEmpty = strKeyword == "IS_EMPTY_LIST";
    // A count of -1 makes both keywords answer false, so a missing list is neither empty nor not
    // empty, and the command does not fail.
    table.GetWorker().SetConditionResult(nCount >= 0 && (bEmpty ? nCount == 0 : nCount > 0));
}

void EndPosition(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    const SListArgs a = Args(table, line);
    const long nCount = ListCount(a);
    if (a.Text("Position").empty() || nCount < 0)
        FailCommand();
    // Positions count from 0, and -1 means no position. Three elements give head 0 and tail 2; an
    // empty list gives -1 for both, the tail through 0 - 1.
    const long nPosition =
        strKeyword == "GET_LIST_HEAD_POSITION" ? (nCount > 0 ? 0 : -1) : nCount - 1;
    a.worker.SetIntVariable(line, "Position", static_cast<int>(nPosition));
}

// Reads the element at "Position", then moves the position one step. With EndPosition for the
// start and IsPositionValid as the test, this forms the loop over a list.
void StepPosition(CInstructionCommandTable& table, const std::string& strKeyword, CMessage& line)
{
    const SListArgs a = Args(table, line);
    const long nCount = ListCount(a);
    if (nCount < 0 || a.Text("Position").empty() || a.Text("Element").empty())
        FailCommand();
    const long nIndex = a.vars.GetInt(a.Text("Position"));
    // A position outside the list is no failure: "Element" and "Position" both keep their values.
    if (nIndex < 0 || nIndex >= nCount)
        return;
    if (const CStringList* pTexts = a.Texts())
    {
        a.GiveText(pTexts->m_aTexts[static_cast<std::size_t>(nIndex)]);
    }
    else
    {
        // Objects() cannot be null here, because the count was not negative and the string list
        // was ruled out above.
        CObject* pCopy = CopyListElement(a.Objects()->GetAt(static_cast<std::size_t>(nIndex)));
        if (pCopy == nullptr)
            FailCommand();
        a.GiveElement(pCopy);
    }
    // With three elements, next from 2 gives 3, which becomes -1; previous from 0 gives -1 by
    // itself. Both directions thus end on the same value.
    long nNext = strKeyword == "GET_LIST_ELEMENT_NEXT" ? nIndex + 1 : nIndex - 1;
    if (nNext >= nCount)
        nNext = -1;
    a.worker.SetIntVariable(line, "Position", static_cast<int>(nNext));
}

// Tests the sign alone and looks at no list, so it relies on StepPosition turning a step past the
// end into -1.
void IsPositionValid(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                     CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    worker.SetConditionResult(worker.GetVariables().GetInt(line.GetStringParam("Position")) >= 0);
}

// Unlike the IS_EMPTY pair, this writes its answer to the "Status" variable, accepts object lists
// alone, and fails when there is none.
void CheckEmptyList(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                    CMessage& line)
{
    const SListArgs a = Args(table, line);
    const CObList* pList = a.Objects();
    if (pList == nullptr)
        FailCommand();
    a.vars.SetBool(a.Text("Status"), pList->IsEmpty());
}

void ItemFromList(CInstructionCommandTable& table, const std::string& /*strKeyword*/,
                  CMessage& line)
{
    CGLInstructionListMan& worker = table.GetWorker();
    const std::string strRecords = worker.GetArgString(line, "GrpList", 0);
    // Records are numbered from 1; an index of 0 or less is read as 1.
    const int nIndex = std::max(worker.GetArgInt(line, "Index"), 1);
    std::vector<std::string> fields;
    if (!StringArrayFromText(strRecords, nIndex, fields, 1) || fields.empty())
    {
        // The condition must be set before FailCommand, which does not come back.
        worker.SetConditionResult(false);
        FailCommand();
    }
    std::string strItem;
    // "Item" is optional: without it the command still reports through the condition whether the
    // record was found.
    if (worker.GetVariableArgName(line, "Item", strItem))
        worker.GetVariables().SetString(strItem, fields[0]);
    worker.SetConditionResult(true);
}
} // namespace

// Handlers shared by several keywords tell the variants apart by the keyword's text, so a new or
// renamed keyword must also fit their tests, such as the "REMOVE_" beginning and "_HEAD" ending in
// TakeElement.
void RegisterListCommands(CCommandHandlerMap& map)
{
    map.emplace("NEW_LIST", &NewList);
    map.emplace("NEW_STRINGLIST", &NewList);
    map.emplace("ADD_LIST_HEAD", &AddElement);
    map.emplace("ADD_LIST_TAIL", &AddElement);
    for (const char* psz :
         {"REMOVE_LIST_HEAD", "REMOVE_LIST_TAIL", "GET_LIST_HEAD", "GET_LIST_TAIL"})
        map.emplace(psz, &TakeElement);
    map.emplace("IS_EMPTY_LIST", &IsEmpty);
    map.emplace("IS_NOT_EMPTY_LIST", &IsEmpty);
    map.emplace("GET_LIST_HEAD_POSITION", &EndPosition);
    map.emplace("GET_LIST_TAIL_POSITION", &EndPosition);
    map.emplace("GET_LIST_ELEMENT_NEXT", &StepPosition);
    map.emplace("GET_LIST_ELEMENT_PREV", &StepPosition);
    map.emplace("IS_POSITION_VALID", &IsPositionValid);
    map.emplace("CHECK_EMPTY_LIST", &CheckEmptyList);
    map.emplace("GET_ITEM_FROM_LIST", &ItemFromList);
}
