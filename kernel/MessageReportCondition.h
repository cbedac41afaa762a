#pragma once

#include "kernel/MessageParam.h"
#include "platform/Object.h"

#include <string>
#include <string_view>

class CArchive;

// One test on a named value of an element: watched value <operator> comparison value. The
// owning message binds the watched value; the condition never owns it.
class CMessageReportCondition : public CObject
{
    DECLARE_SERIAL(CMessageReportCondition)
public:
    CMessageReportCondition();
    CMessageReportCondition(const CMessageReportCondition&) = delete;
    CMessageReportCondition& operator=(const CMessageReportCondition&) = delete;

    void Serialize(CArchive& ar) override;
    virtual void Init();

    int SetParamName(std::string_view strName);
    const std::string& GetParamName() const { return m_strParamName; }
    int SetOperator(std::string_view strOperator); // stored always; 1 when known
    const std::string& GetOperator() const { return m_strOperator; }
    int SetValue(const CMessageParam& value);
    const CMessageParam& GetValue() const { return m_Value; }
    CMessageParam& GetValue() { return m_Value; }
    int SetWatchedValue(CMessageParam* pWatched);
    CMessageParam* GetWatchedValue() const { return m_pWatched; }
    const std::string& GetValueType() const { return m_strValueType; }

    // Copies name, operator and comparison value; not the value type word, not the binding.
    CMessageReportCondition* CopyFrom(const CMessageReportCondition& other);

    // TRUE or FALSE; FALSE while unbound or while the watched value has no type yet.
    int Evaluate() const;

    std::string ToText() const;                 // empty when a piece is too long
    bool AppendText(std::string& strOut) const; // false when a piece is too long
    int FromText(std::string_view strText);
    // The same inside a message's text form, in the bytes its writer or reader chose.
    bool AppendTextIn(std::string& strOut, bool bCodePage) const;
    int FromTextIn(std::string_view strText, bool bCodePage);

private:
    std::string m_strValueType;
    std::string m_strParamName;
    std::string m_strOperator;
    CMessageParam* m_pWatched = nullptr; // not owned
    CMessageParam m_Value;
    int m_nVersion = 1;
};
