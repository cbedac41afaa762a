#pragma once

#include "platform/Archive.h"

#include <string>

// The speed of a mover inside one named zone of the floor: an absolute speed (kind 0, m/s) or a
// percentage of the mover's normal speed (kind 1).
class CBlockProperty : public CObject
{
    DECLARE_SERIAL(CBlockProperty)
public:
    enum : int
    {
        KIND_ABSOLUTE = 0,
        KIND_PERCENT = 1,
    };

    CBlockProperty() = default;
    CBlockProperty(const CBlockProperty& other) { CopyFrom(other); }
    CBlockProperty& operator=(const CBlockProperty& other)
    {
        CopyFrom(other);
        return *this;
    }
    // Zone, kind and value; the version stays.
    void CopyFrom(const CBlockProperty& other);
    void Serialize(CArchive& ar) override;

    int m_nVersion = 1;
    std::string m_strZoneId;
    int m_nKind = KIND_ABSOLUTE;
    float m_fValue = 0.0f;
};
