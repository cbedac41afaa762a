#pragma once

#include "document/DocumentRecord.h"
#include "platform/Object.h"

#include <string>
#include <string_view>
#include <vector>

class CQoremuDoc;
class CVarnameToTypeAndValue;

// A variable table of the instruction language (one per worker and one global, held by the
// document). The table owns its variables and the objects they hold. Every value is kept as
// text with the type it was last written as; reading converts the text whatever the type.
// A table linked to a document reads and writes names that begin with "%" in the document's
// global table; lists and objects always live in the table itself.
class CParametersOfILM : public CObject, public CDocumentOwnedRecord
{
    DECLARE_SERIAL(CParametersOfILM)
public:
    CParametersOfILM() = default;
    ~CParametersOfILM() override;
    CParametersOfILM(const CParametersOfILM&) = delete;
    CParametersOfILM& operator=(const CParametersOfILM&) = delete;

    // The variables as an object list: name, value text and held object each.
    void Serialize(CArchive& ar) override;

    // Values: an absent variable reads as "", FALSE, 0 or 0.0
    virtual std::string GetString(std::string_view strName) const;
    virtual std::string GetStringValue(std::string_view strName) const
    {
        return GetString(strName);
    }
    virtual bool GetBool(std::string_view strName) const; // TRUE for "TRUE" in any letter case
    virtual int GetInt(std::string_view strName) const;   // the leading decimal number
    virtual float GetFloat(std::string_view strName) const;
    virtual void SetString(std::string_view strName, std::string_view strText);
    virtual void SetBool(std::string_view strName, bool b);
    virtual void SetInt(std::string_view strName, int n);
    virtual void SetFloat(std::string_view strName, float f); // six decimals
    // Sets text and type, keeping a held object; appends a variable when there is none.
    virtual void SetValue(std::string_view strName, std::string_view strText, int nType);

    // Lists and objects
    virtual CObject* GetList(std::string_view strName) const;
    // Makes the variable hold the object (the table owns it), deleting the one held before.
    virtual void SetList(std::string_view strName, CObject* pObject);
    // Deletes an object with what it owns: an object list's elements first, recursively.
    // Static: the list commands free copies that no table holds yet.
    static void DeleteListObject(CObject* pObject);
    virtual bool IsList(std::string_view strName) const;

    virtual void GetNames(std::vector<std::string>& names) const;
    // Deletes every variable with the object it holds.
    void RemoveAll();

    void SetDocument(CQoremuDoc* pDocument) override { m_pDocument = pDocument; }
    // A run reset starts the next run without the previous run's variables.
    void OnRunReset() override { RemoveAll(); }

    std::vector<CVarnameToTypeAndValue*> m_Variables;

private:
    CVarnameToTypeAndValue* Find(std::string_view strName) const;
    // The document's global table for a "%" name of a linked table, else null.
    CParametersOfILM* GlobalTableFor(std::string_view strName) const;

    CQoremuDoc* m_pDocument = nullptr; // not owned
};
