#pragma once

#include "kernel/MessageParam.h"
#include "kernel/MessageReportCondition.h"
#include "kernel/MessageTable.h"
#include "platform/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CArchive;
class CGLElement;

// The record in which elements, controllers and outside links talk: six name fields, typed
// parameters by name, report conditions on named element values, attached objects and a
// flat text form.
//
// Ownership of messages, one rule for the whole program:
//   Whoever receives a message through a command or report operation (an element's command
//   operation, a report to a subscriber, a job or answer hand-over) owns it from then on and
//   deletes it, unless it keeps it (a subscription, a queued job), in which case it deletes
//   it when it lets it go. The sender never touches a message again after handing it over,
//   and never hands over a message it still holds: to report from a kept message it sends a
//   copy (CopyFrom into a new message). A message that is only lent for the duration of a
//   call (a const reference or pointer argument) is not handed over.
//   Inside a message: the message owns its parameters, their list items, its condition
//   groups and conditions, and the watched values that are not parameters. Attached objects
//   belong to whoever attached them. GetSubMessage/GetSubMessageParam return a new message
//   that the caller owns.
class CMessage : public CObject
{
    DECLARE_SERIAL(CMessage)
public:
    CMessage();
    ~CMessage() override;
    CMessage(const CMessage&) = delete;
    CMessage& operator=(const CMessage&) = delete;

    virtual void Init();
    void Serialize(CArchive& ar) override;
    // Deep copy into a (normally new) message; conditions are rebound to the copy's own
    // watched values. Condition state, version, words 2 and 4 and attached objects stay.
    CMessage* CopyFrom(const CMessage& source);

    // Name fields
    const std::string& GetOriginName() const { return m_strOriginName; }
    const std::string& GetSenderName() const { return m_strSenderName; }
    const std::string& GetText3() const { return m_strText3; }
    const std::string& GetCommand() const { return m_strCommand; }
    const std::string& GetEventName() const { return m_strEventName; }
    const std::string& GetText6() const { return m_strText6; }
    void SetOriginName(std::string_view str) { m_strOriginName = str; }
    void SetSenderName(std::string_view str) { m_strSenderName = str; }
    void SetText3(std::string_view str) { m_strText3 = str; }
    void SetCommand(std::string_view str) { m_strCommand = str; }
    void SetEventName(std::string_view str) { m_strEventName = str; }
    void SetText6(std::string_view str) { m_strText6 = str; }
    const std::string& GetEventNameOf(std::string_view /*unused*/) const { return m_strEventName; }
    const std::string& GetText6Of(std::string_view /*unused*/) const { return m_strText6; }
    int QueryName(std::string_view /*unused*/) const { return 0; }

    int GetReserved1() const { return m_nReserved1; }
    void SetReserved1(int n) { m_nReserved1 = n; }
    int GetReserved2() const { return m_nReserved2; }
    void SetReserved2(int n) { m_nReserved2 = n; }
    int GetReserved3() const { return m_nReserved3; }
    void SetReserved3(int n) { m_nReserved3 = n; }
    int GetReserved4() const { return m_nReserved4; }
    void SetReserved4(int n) { m_nReserved4 = n; }
    int GetConditionState() const { return m_nConditionState; }

    // Parameters (exact, case-sensitive names)
    void SetIntParam(std::string_view strName, int n);
    void SetFloatParam(std::string_view strName, float f);
    void SetDoubleParam(std::string_view strName, double d);
    void SetStringParam(std::string_view strName, std::string_view str);
    void SetBoolParam(std::string_view strName, int b);
    void SetVariableParam(std::string_view strName);
    bool SetSubMessageParam(std::string_view strName, const CMessage* pMessage);
    void SetParam(std::string_view strName, CMessageParam* pParam); // takes pParam
    int AddListParamItem(std::string_view strName, std::string_view strItemName,
                         CMessageParam* pItem); // takes pItem
    CMessageParam* FindParam(std::string_view strName) const;
    int RemoveParam(std::string_view strName);
    int GetIntParam(std::string_view strName) const;
    double GetFloatParam(std::string_view strName) const;
    double GetDoubleParam(std::string_view strName) const;
    int GetBoolParam(std::string_view strName) const;
    std::string GetStringParam(std::string_view strName) const;
    std::unique_ptr<CMessage> GetSubMessageParam(std::string_view strName) const;
    int GetParamCount() const { return static_cast<int>(m_Params.GetCount()); }
    MessagePos GetFirstParamPosition() const { return m_Params.IsEmpty() ? 0 : 1; }
    void GetNextParam(MessagePos& pos, std::string_view& strName, CMessageParam*& pParam) const;
    void GetNextParam(MessagePos& pos, std::string& strName, CMessageParam*& pParam) const;

    // Report conditions
    int AddReportCondition(const CMessageReportCondition& condition); // adds a copy; 0
    int AddBoolReportCondition(std::string_view strName, std::string_view strOperator, int b);
    int AddIntReportCondition(std::string_view strName, std::string_view strOperator, int n);
    int AddFloatReportCondition(std::string_view strName, std::string_view strOperator, float f);
    int AddDoubleReportCondition(std::string_view strName, std::string_view strOperator, double d);
    int AddStringReportCondition(std::string_view strName, std::string_view strOperator,
                                 std::string_view str);
    int GetConditionCount() const { return m_nConditionCount; }
    MessagePos GetFirstConditionPosition();
    void GetNextCondition(MessagePos& pos, std::string_view& strName,
                          CMessageReportCondition*& pCondition);
    MessagePos GetFirstWatchedPosition() const { return m_WatchedValues.IsEmpty() ? 0 : 1; }
    void GetNextWatched(MessagePos& pos, std::string_view& strName, CMessageParam*& pValue) const;
    CMessageParam* FindWatched(std::string_view strName) const;
    // Lets the element fill every watched value (CGLElement::GetValue); answers 1.
    int FetchWatchedValues(CGLElement* pElement);
    // Evaluates every condition and decides whether a report is due (first evaluation, then
    // on every change of the combined result); stores the result as BOOL "ConditionValue".
    void EvaluateReportConditions(int& bAllTrue, int& bReport);

    // Attached objects (not owned)
    void SetAttachedObject(std::string_view strName, CObject* pObject);
    CObject* LookupAttachedObject(std::string_view strName) const;

    // Text form. ToText(str) answers false, leaving str empty, when a piece is too long for
    // its length field; the text would otherwise not read back.
    bool ToText(std::string& strText) const;
    std::string ToText() const; // empty when too long
    int FromText(std::string_view strText);
    bool ParamsToText(std::string& strOut) const; // appends the parameter block
    int ParamsFromText(std::string_view strBlock);
    bool ConditionsToText(std::string& strOut) const; // appends the condition block
    int ConditionsFromText(std::string_view strBlock);

private:
    struct CWatched
    {
        CMessageParam* pValue = nullptr;       // the parameter itself, or pOwned
        std::unique_ptr<CMessageParam> pOwned; // a watched value that is not a parameter
    };
    using CGroup = std::vector<std::unique_ptr<CMessageReportCondition>>;

    CMessageParam& ParamFor(std::string_view strName); // finds or enters
    void ReplaceParam(std::string_view strName, std::unique_ptr<CMessageParam> pParam);
    CMessageParam* BindWatched(std::string_view strName, std::string_view strNewType);
    void AddBoundCondition(std::unique_ptr<CMessageReportCondition> pCondition,
                           std::string_view strNewType);
    // The text form in the bytes its writer or reader chose (code-page bytes or the text's own).
    bool ToTextIn(std::string& strText, bool bCodePage) const;
    bool ParamsToTextIn(std::string& strOut, bool bCodePage) const;
    bool ConditionsToTextIn(std::string& strOut, bool bCodePage) const;
    int FromTextIn(std::string_view strText, bool bCodePage);
    int ParamsFromTextIn(std::string_view strBlock, bool bCodePage);
    int ConditionsFromTextIn(std::string_view strBlock, bool bCodePage);
    void ClearIteration();
    void SetTablesReading(bool bReading);
    void WriteLists(CArchive& ar) const;
    void ReadLists(CArchive& ar, int nVer);
    bool OwnsCondition(const CMessageReportCondition* pCondition) const;

    int m_nConditionState = 0; // 0 not evaluated, 1 all true, 2 not all true
    int m_nReserved1 = 0;      // copied, not archived
    int m_nVersion = 2;
    int m_nReserved2 = 0; // archived, not copied
    int m_nReserved3 = 0; // copied and archived
    int m_nReserved4 = 0; // archived, not copied
    int m_nConditionCount = 0;

    // Iteration over the conditions: the group being handed out and the next one in it.
    MessagePos m_posPendingGroup = 0;
    std::size_t m_nPendingNext = 0;
    MessagePos m_posIterNext = 0;

    std::string m_strOriginName;
    std::string m_strSenderName;
    std::string m_strText3;
    std::string m_strCommand;
    std::string m_strEventName;
    std::string m_strText6;

    CMessageTable<std::unique_ptr<CMessageParam>> m_Params;
    CMessageTable<CWatched> m_WatchedValues;
    CMessageTable<CGroup> m_Conditions;
    CMessageTable<CObject*> m_AttachedObjects;
    // Objects read from an old record's iteration state and used by no group; freed with
    // the message.
    std::vector<std::unique_ptr<CObject>> m_aOrphans;
};
