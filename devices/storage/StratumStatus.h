#pragma once

#include "platform/Object.h"

class CArchive;
class CRuntimeRegistry;

// A small serializable state record: a state word and two values. The carrousel keeps one per
// stratum for its store and retrieve hand-shake.
class clsStatus : public CObject
{
    DECLARE_SERIAL(clsStatus)
public:
    clsStatus() = default;
    void Serialize(CArchive& ar) override;

    int m_nState = 0;
    int m_nValue1 = 0;
    int m_nValue2 = 0;
    int m_nVersion = 1;
};

void RegisterStratumStatusClasses(CRuntimeRegistry& reg);
