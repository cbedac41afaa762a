#pragma once

#include "elements/GLElement.h"
#include "workers/ParametersOfILM.h"

#include <deque>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CMessage;
class CObList;

// The instruction-list worker. It reads the arguments of its instruction lines, literal or
// naming a variable ("@name" of its own table, "%name" of the document's global one), writes
// results into the variables the lines name, keeps the condition flag the control-flow
// commands test, and takes answers to its requests into queued variable names. Devices that
// halt a worker (a stock waiting for a report or for an empty pallet to leave) wake it through
// ReturnToIdle and ResumeFromReport.
class CGLInstructionListMan : public CGLElement
{
public:
    using CLineList = std::list<std::unique_ptr<CMessage>>;

    CGLInstructionListMan();
    ~CGLInstructionListMan() override;

    // Ends the worker's current activity and makes it idle; 1.
    virtual int ReturnToIdle();
    // Wakes a worker halted for a report with the report's text; 1.
    virtual int ResumeFromReport(const std::string& strReport);

    // Arguments: the parameter's text, or with nPart >= 0 its nPart-th "."-separated part; a
    // part that names a variable gives the variable's value, a literal the whole text. Absent
    // parameters and variables read as "", 0, FALSE and 0.0. The typed getters always take a
    // part (a negative nPart counts as 0).
    static std::string GetDottedPart(std::string_view strText, int nPart);
    std::string GetArgString(const CMessage& line, std::string_view strName, int nPart = -1);
    int GetArgInt(const CMessage& line, std::string_view strName, int nPart = 0);
    bool GetArgBool(const CMessage& line, std::string_view strName, int nPart = 0);
    float GetArgFloat(const CMessage& line, std::string_view strName, int nPart = 0);
    // True with the variable name in strOut when the argument's part names a variable; else
    // false and strOut unchanged.
    bool GetVariableArgName(const CMessage& line, std::string_view strName, std::string& strOut,
                            int nPart = 0);
    // A variable's value for a "@" or "%" text, else the text itself.
    void ResolveValueText(std::string_view strText, std::string& strOut);

    // Results: written into the variable named by the argument's first part; an argument that
    // is empty or a literal writes nothing.
    void SetStringVariable(const CMessage& line, std::string_view strName,
                           std::string_view strValue);
    void SetIntVariable(const CMessage& line, std::string_view strName, int nValue);
    void SetFloatVariable(const CMessage& line, std::string_view strName, float fValue);
    void SetBoolVariable(const CMessage& line, std::string_view strName, bool bValue);
    // The worker's own table holds the object under the name as given; 1.
    int SetListVariable(std::string_view strVarName, CObject* pObject);

    // The condition flag: a test stores its result, inverted once after SetNotFlag.
    void SetConditionResult(bool bResult);
    bool GetConditionResult() const { return (m_nConditionFlags & CONDITION_RESULT) != 0; }
    void SetNotFlag(bool bNot)
    {
        m_nConditionFlags =
            bNot ? m_nConditionFlags | CONDITION_NOT : m_nConditionFlags & ~CONDITION_NOT;
    }

    // Answers to a request: the request queues the names of the variables that receive the
    // answer's values, in order, and remembers the element it asked. Only that element's
    // answers are taken; a value for which no name is queued is dropped. Each answer makes the
    // worker idle. The location answers convert the code into a device and a location (two
    // more names); a failed conversion drops those two names and answers false.
    void QueueAnswerNames(const std::string& strQueried, const std::vector<std::string>& names);
    bool ReceiveEntryLocation(CGLElement* pFrom, const std::string& strCode);
    bool ReceiveEntryLocation2(CGLElement* pFrom, const std::string& strCode);
    bool ReceivePickingLocation(CGLElement* pFrom, const std::string& strCode,
                                const CObject& pickingInfo, bool bFlag);
    bool ReceiveShippingLocation(CGLElement* pFrom, const std::string& strCode, bool bFlag);
    bool ReceivePickingLocationList(CGLElement* pFrom, const std::string& strCode,
                                    const CObList& pickingInfos, bool bFlag);
    bool ReceivePickingList(CGLElement* pFrom, const CObList& pickingInfos, int nCount);
    bool ReceivePickingList2(CGLElement* pFrom, const CObList& pickingInfos);
    bool ReceiveDeliveryList(CGLElement* pFrom, const CObList& deliveryInfos, bool bFlag);
    bool ReceiveLabelList(CGLElement* pFrom, const CObList& labels);
    bool ReceiveTextAndPickingList(CGLElement* pFrom, const std::string& strText,
                                   const CObList& pickingInfos);
    bool ReceiveText(CGLElement* pFrom, const std::string& strText);

    // The load the worker is handling: the head of its work list, else of its second work
    // list; none when both are empty.
    CGLElement* GetCurrentWork();

    // The worker's own variables, linked to its document's global table.
    CParametersOfILM& GetVariables();
    // The lines of the current job still to run, the next one first. Control-flow commands
    // rewrite it.
    CLineList& GetPendingLines() { return m_PendingLines; }

private:
    enum : int
    {
        CONDITION_RESULT = 1,
        CONDITION_NOT = 2,
    };

    bool AcceptsAnswerFrom(CGLElement* pFrom);
    bool TakeAnswerName(std::string& strName);
    void AnswerText(const std::string& strText);
    void AnswerBool(bool b);
    void AnswerObject(CObject* pObject); // owned by the variable, or deleted when no name
    bool AnswerLocation(const std::string& strCode, const char* pszKind);
    CObList* CopyPickingInfos(const CObList& pickingInfos);
    bool FinishAnswer(bool bResult);

    CParametersOfILM m_Variables;
    CLineList m_PendingLines;
    int m_nConditionFlags = 0;
    std::deque<std::string> m_AnswerNames;
    std::string m_strAnswerSource; // the element the queued names wait for
};
