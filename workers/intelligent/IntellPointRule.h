#pragma once

#include "elements/SharedFunctions.h"
#include "platform/Object.h"

#include <string>
#include <vector>

class CArchive;
class CGLElement;

// The comparison and assignment operators of rule terms and logic lines, by their texts.
// Operators are "==", "!=", ">", "<", ">=", "<=" and "=", "+=", "-=", "*=", "/=", "%=".
// Compare* answer false for any other operator; Assign* answer false and leave the value for an
// operator they do not know, and for an integer division or remainder by 0.
bool CompareIntValues(const std::string& strOp, int a, int b);
bool CompareFloatValues(const std::string& strOp, float a, float b);
bool CompareDoubleValues(const std::string& strOp, double a, double b);
bool CompareTextValues(const std::string& strOp, const std::string& a, const std::string& b);
bool CompareBoolValues(const std::string& strOp, bool a, bool b);
bool AssignIntValue(const std::string& strOp, int& nValue, int nOperand);
bool AssignFloatValue(const std::string& strOp, float& fValue, float fOperand);
bool AssignDoubleValue(const std::string& strOp, double& dValue, double dOperand);
bool AssignTextValue(const std::string& strOp, std::string& strValue,
                     const std::string& strOperand);
bool AssignBoolValue(const std::string& strOp, bool& bValue, bool bOperand);
// The same assignments by an operator's code (CGLIntellPointRuleTerm::OP_*), for terms whose
// operator was worked out of its text once, so that a hand-over does no text work.
bool AssignIntByCode(int nOp, int& nValue, int nOperand);
bool AssignFloatByCode(int nOp, float& fValue, float fOperand);
bool AssignDoubleByCode(int nOp, double& dValue, double dOperand);

// One term of a rule: a destination, a condition or an assignment. The texts are the archived
// form; what evaluation needs of them (operator, value name, counter number, constants) is
// worked out once by Prepare, so that routing a load does no text work beyond its pattern match.
class CGLIntellPointRuleTerm : public CObject
{
    DECLARE_SERIAL(CGLIntellPointRuleTerm)
public:
    enum : int
    {
        KIND_DESTINATION = 0,
        KIND_LOAD_CONDITION = 1,
        KIND_LOAD_ASSIGNMENT = 2,
        KIND_ELEMENT_CONDITION = 3,
        KIND_ELEMENT_ASSIGNMENT = 4,
    };
    enum : int
    {
        TYPE_INTEGER = 1,
        TYPE_STRING = 2,
        TYPE_FLOAT = 3,
        TYPE_DOUBLE = 4,
        TYPE_BOOL = 5,
        TYPE_RANDOM = 6,
    };
    // What a kind 1 or 2 term addresses.
    enum : int
    {
        TARGET_BARCODE,
        TARGET_DEST,
        TARGET_CHILDCOUNT,
        TARGET_COUNTER,
        TARGET_BAD_COUNTER, // a counter number outside 0..32
    };
    // Operators by code.
    enum : int
    {
        OP_NONE,
        OP_EQ,
        OP_NE,
        OP_GT,
        OP_LT,
        OP_GE,
        OP_LE,
        OP_SET,
        OP_ADD,
        OP_SUB,
        OP_MUL,
        OP_DIV,
        OP_MOD,
        OP_REGEX,
    };
    // Destination device names by code.
    enum : int
    {
        DEVICE_NAMED,
        DEVICE_THIS,
        DEVICE_NONE,
        DEVICE_ANY,
        DEVICE_SELECT,
    };
    static constexpr int TERM_VERSION = 2;
    static constexpr int COUNTER_COUNT = 32;

    CGLIntellPointRuleTerm();
    void Serialize(CArchive& ar) override;
    void CopyFrom(const CGLIntellPointRuleTerm& other);
    // Works out the codes from the texts; called after reading and after any text changes.
    void Prepare();

    static int OperatorCode(const std::string& strOp);
    // The counter a name addresses: the two characters after the first seven, read as a decimal
    // number (a shorter name addresses counter 0); -1 for a number outside 0..32.
    static int CounterNumber(const std::string& strName);

    int GetKind() const { return m_nKind; }
    const std::string& GetDeviceName() const { return m_strDeviceName; }
    const std::string& GetCommand() const { return m_strCommand; }
    int GetValueType() const { return m_nValueType; }
    const std::string& GetOperator() const { return m_strOperator; }
    const std::string& GetValueName() const { return m_strValueName; }
    const std::string& GetValue() const { return m_strValue; }
    const std::string& GetConditionElement() const { return m_strConditionElement; }
    const std::string& GetAssignElement() const { return m_strAssignElement; }

    // Archived fields.
    int m_nKind = KIND_DESTINATION;
    std::string m_strDeviceName;
    std::string m_strCommand;
    int m_nReserved = 0;
    int m_nValueType = 0;
    std::string m_strOperator;
    std::string m_strValueName;
    std::string m_strValue;
    std::string m_strConditionElement;
    std::string m_strAssignElement;
    int m_nTermVersion = TERM_VERSION;

    // Worked out by Prepare (not archived).
    int m_nOp = OP_NONE;
    int m_nTarget = TARGET_COUNTER;
    int m_nCounter = 0;
    int m_nDevice = DEVICE_NAMED;
    int m_nConstant = 0;  // the integer of m_strValue
    int m_nRandomMin = 0; // a random value's range
    int m_nRandomMax = 0;
    float m_fConstant = 0.0f; // the value as numbers, for FLOAT and DOUBLE terms
    double m_dConstant = 0.0;
    CNamePattern m_Pattern; // the compiled "RegularExpression" pattern
};

// A rule: for which requester and event it applies, its conditions and its two action lists.
class CGLIntellPointRule : public CObject
{
    DECLARE_SERIAL(CGLIntellPointRule)
public:
    static constexpr int RULE_VERSION = 3;
    // The policies of the destination "SELECT_DEVICE".
    enum : int
    {
        POLICY_NONE,
        POLICY_CYCLIC_STRICT,
        POLICY_LESSER_WORK_COUNT,
        POLICY_CYCLIC_FIRST_FREE,
        POLICY_CYCLIC_NEXT_FREE,
    };
    using CTermList = std::vector<CGLIntellPointRuleTerm*>;

    CGLIntellPointRule() = default;
    ~CGLIntellPointRule() override;
    CGLIntellPointRule(const CGLIntellPointRule&) = delete;
    CGLIntellPointRule& operator=(const CGLIntellPointRule&) = delete;
    void Serialize(CArchive& ar) override;
    void CopyFrom(const CGLIntellPointRule& other);
    void DeleteTerms();
    // Codes of the rule and its terms; called after reading and after any text changes.
    void Prepare();
    // After elements were renamed: every name that the map holds under its old text takes the
    // element's current name.
    template <class TMap> void RefreshNames(const TMap& oldNames)
    {
        auto refresh = [&](std::string& s)
        {
            const auto it = oldNames.find(s);
            if (it != oldNames.end() && it->second != nullptr)
                s = it->second->m_strName;
        };
        refresh(m_strSourceName);
        for (CTermList* pList : {&m_Conditions, &m_TrueActions, &m_FalseActions})
            for (CGLIntellPointRuleTerm* p : *pList)
            {
                if (p->m_nKind == CGLIntellPointRuleTerm::KIND_DESTINATION)
                    refresh(p->m_strDeviceName);
                else if (p->m_nKind == CGLIntellPointRuleTerm::KIND_ELEMENT_CONDITION)
                    refresh(p->m_strConditionElement);
                else if (p->m_nKind == CGLIntellPointRuleTerm::KIND_ELEMENT_ASSIGNMENT)
                    refresh(p->m_strAssignElement);
            }
        Prepare();
    }

    // Term builders for an editor and for tests (the rule owns the terms).
    CGLIntellPointRuleTerm* AddDestination(CTermList& list, const std::string& strDevice,
                                           const std::string& strCommand);
    CGLIntellPointRuleTerm* AddTerm(CTermList& list, int nKind, const std::string& strValueName,
                                    const std::string& strOperator, const std::string& strValue,
                                    int nValueType = 0, const std::string& strElement = {});

    int m_nRuleVersion = 1;
    int m_bUsePolicy = 0;
    std::string m_strPolicy;
    std::string m_strSourceName;
    std::string m_strEventName;
    CTermList m_Conditions;   // owned
    CTermList m_TrueActions;  // owned
    CTermList m_FalseActions; // owned

    // Worked out by Prepare.
    bool m_bAnySource = false;
    bool m_bArrivedBox = false;
    int m_nPolicy = POLICY_NONE; // used only when m_bUsePolicy is set
};

void RegisterIntellPointRuleClasses(CRuntimeRegistry& reg);
