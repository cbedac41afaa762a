/*
 * Stores and loads the device records, with one Serialize per class serving both directions, so
 * the order of the Field calls is the file layout and must not change. Derived records put the
 * base record first, then their own version and values. The two container classes own the objects
 * they point to: they delete them on destruction and take over those they load.
 */
#include "elements/DeviceParm.h"

#include "platform/Archive.h"

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CDeviceParm, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CConveyerParm, CDeviceParm, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CStockParm, CDeviceParm, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CAreaDevice, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CDefaultDevice, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CDefaultDevicesList, CObject, VERSIONABLE_SCHEMA | 1)

void CDeviceParm::SetDefaults()
{
    m_nKind = 0;
    m_nVersion = 1;
    m_nDeviceValue1 = m_nDeviceValue2 = 0;
}

// Every stored version of these records holds the same fields: the version read is set aside.
void CDeviceParm::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CDeviceParm");
    ar.Field(m_nKind);
    ar.Field(m_nDeviceValue1);
    ar.Field(m_nDeviceValue2);
}

// The base's device values and version are left alone here; during construction the base
// constructor has already set them.
void CConveyerParm::SetDefaults()
{
    m_nKind = 1;
    m_nOwnVersion = 1;
    for (std::int32_t& n : m_nValues)
        n = 0;
}

// Two version words end up in the file, the base record's and this one's, each directly before its
// own fields.
void CConveyerParm::Serialize(CArchive& ar)
{
    CDeviceParm::Serialize(ar);
    ar.SerializeVersion(m_nOwnVersion, CArchive::EVERY_VERSION, "CConveyerParm");
    for (std::int32_t& n : m_nValues)
        ar.Field(n);
}

void CStockParm::SetDefaults()
{
    m_nKind = 2;
    m_nOwnVersion = 1;
    for (std::int32_t& n : m_nValues)
        n = 0;
}

void CStockParm::Serialize(CArchive& ar)
{
    CDeviceParm::Serialize(ar);
    ar.SerializeVersion(m_nOwnVersion, CArchive::EVERY_VERSION, "CStockParm");
    for (std::int32_t& n : m_nValues)
        ar.Field(n);
}

void CAreaDevice::SetDefaults()
{
    m_nVersion = 1;
    m_strName.clear();
    m_nValue1 = m_nValue2 = 0;
}

void CAreaDevice::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CAreaDevice");
    ar.Field(m_strName);
    ar.Field(m_nValue1);
    ar.Field(m_nValue2);
}

CDefaultDevice::~CDefaultDevice()
{
    DeleteObListObjects(m_EntryList);
}

void CDefaultDevice::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CDefaultDevice");
    for (std::string& str : m_strText)
        ar.Field(str);
    for (std::int32_t& n : m_nValues)
        ar.Field(n);
    // The outer loop runs over the columns: the ten values of column 0 come first, so the eleventh
    // value in the file is m_nTable[0][1].
    for (int nColumn = 0; nColumn < 3; ++nColumn)
        for (auto& aRow : m_nTable)
            ar.Field(aRow[nColumn]);
    // The device owns its entries; an entry named twice would be deleted twice.
    if (ar.IsStoring())
        m_EntryList.Serialize(ar);
    else
        ar.ReadOwnedObjectList(m_EntryList.m_aObjects);
}

CDefaultDevicesList::~CDefaultDevicesList()
{
    for (CDefaultDevice*& p : m_pDevices)
    {
        delete p;
        p = nullptr;
    }
}

void CDefaultDevicesList::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CDefaultDevicesList");
    for (std::string& str : m_strText)
        ar.Field(str);
    ar.Field(m_dValueA);
    ar.Field(m_dValueB);
    ar.Field(m_dValueC);
    ar.Field(m_nValueD);
    ar.Field(m_nValueE);
    for (CDefaultDevice*& p : m_pDevices)
    {
        if (ar.IsStoring())
            ar.WriteObject(p);
        else
        {
            // Loading replaces the slot's old device. The slot is cleared before the read, so that
            // a read that throws leaves no dangling pointer for the destructor to delete again.
            delete p;
            p = nullptr;
            ar >> p;
            ar.ClaimOwnership(p);
        }
    }
}
