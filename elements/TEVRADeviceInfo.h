#pragma once

#include "platform/Object.h"

#include <cstdint>
#include <string>

// Device information an element carries for an outside system: kept, copied with the element's
// record and written back; nothing reads its values.
class CTEVRADeviceInfo : public CObject
{
    DECLARE_SERIAL(CTEVRADeviceInfo)
public:
    CTEVRADeviceInfo() { SetDefaults(); }

    void Serialize(CArchive& ar) override;
    virtual void SetDefaults();

    std::string m_strInfo[8];      // info texts 1..8
    std::int32_t m_nInfo[24] = {}; // info values 1..24
    std::int32_t m_nVersion = 1;
};
