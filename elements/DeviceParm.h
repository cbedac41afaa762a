#pragma once

#include "platform/ObList.h"
#include "platform/Object.h"

#include <cstdint>
#include <string>

// Small records of devices outside the element model. They come only from a model file, are kept
// while the model is open and written back unchanged; nothing interprets their values.

class CDeviceParm : public CObject
{
    DECLARE_SERIAL(CDeviceParm)
public:
    CDeviceParm() { CDeviceParm::SetDefaults(); }
    void Serialize(CArchive& ar) override;
    virtual void SetDefaults();

    std::int32_t m_nKind = 0; // 0 device, 1 conveyor, 2 stock
    std::int32_t m_nDeviceValue1 = 0;
    std::int32_t m_nDeviceValue2 = 0;
    std::int32_t m_nVersion = 1;
};

class CConveyerParm : public CDeviceParm
{
    DECLARE_SERIAL(CConveyerParm)
public:
    CConveyerParm() { CConveyerParm::SetDefaults(); }
    void Serialize(CArchive& ar) override;
    void SetDefaults() override;

    std::int32_t m_nValues[5] = {};
    std::int32_t m_nOwnVersion = 1;
};

class CStockParm : public CDeviceParm
{
    DECLARE_SERIAL(CStockParm)
public:
    CStockParm() { CStockParm::SetDefaults(); }
    void Serialize(CArchive& ar) override;
    void SetDefaults() override;

    std::int32_t m_nValues[8] = {};
    std::int32_t m_nOwnVersion = 1;
};

class CAreaDevice : public CObject
{
    DECLARE_SERIAL(CAreaDevice)
public:
    CAreaDevice() { CAreaDevice::SetDefaults(); }
    void Serialize(CArchive& ar) override;
    virtual void SetDefaults();

    std::string m_strName;
    std::int32_t m_nValue1 = 0;
    std::int32_t m_nValue2 = 0;
    std::int32_t m_nVersion = 1;
};

// The default settings of one device; owns the objects of its entry list.
class CDefaultDevice : public CObject
{
    DECLARE_SERIAL(CDefaultDevice)
public:
    CDefaultDevice() = default;
    ~CDefaultDevice() override;
    CDefaultDevice(const CDefaultDevice&) = delete;
    CDefaultDevice& operator=(const CDefaultDevice&) = delete;
    void Serialize(CArchive& ar) override;

    std::string m_strText[3];
    std::int32_t m_nValues[16] = {};
    std::int32_t m_nTable[10][3] = {}; // row by row in memory, column by column on disk
    CObList m_EntryList;
    std::int32_t m_nVersion = 1;
};

// Up to ten default devices with settings of its own; owns the devices in its slots.
class CDefaultDevicesList : public CObject
{
    DECLARE_SERIAL(CDefaultDevicesList)
public:
    CDefaultDevicesList() = default;
    ~CDefaultDevicesList() override;
    CDefaultDevicesList(const CDefaultDevicesList&) = delete;
    CDefaultDevicesList& operator=(const CDefaultDevicesList&) = delete;
    void Serialize(CArchive& ar) override;

    std::string m_strText[6];
    double m_dValueA = 0.0, m_dValueB = 0.0, m_dValueC = 0.0; // 8-byte values, carried bit for bit
    CDefaultDevice* m_pDevices[10] = {};
    std::int32_t m_nVersion = 1;
    std::int32_t m_nValueD = 0, m_nValueE = 0;
};
