#pragma once

#include "platform/Object.h"

#include <vector>

class CVarnameToTypeAndValue;

// A variable table of the instruction language (one per worker and one global, held by the
// document). The table owns its variables and the objects they hold.
class CParametersOfILM : public CObject
{
    DECLARE_SERIAL(CParametersOfILM)
public:
    CParametersOfILM() = default;
    ~CParametersOfILM() override;
    CParametersOfILM(const CParametersOfILM&) = delete;
    CParametersOfILM& operator=(const CParametersOfILM&) = delete;

    // The variables as an object list: name, value text and held object each.
    void Serialize(CArchive& ar) override;
    // Deletes every variable with the object it holds.
    void RemoveAll();

    std::vector<CVarnameToTypeAndValue*> m_Variables;
};

void RegisterWorkerClasses(CRuntimeRegistry& reg);
