#pragma once

#include "platform/Archive.h"
#include "platform/ObList.h"

#include <cstdint>
#include <vector>

// Archive forms shared by the drawing's records.
namespace dxfar
{
// An object the record owns, stored as an object reference; loading replaces (and deletes) the
// one held and claims the new one.
template <class T> void OwnedObject(CArchive& ar, T*& pObject)
{
    if (ar.IsStoring())
    {
        ar.WriteObject(pObject);
        return;
    }
    delete pObject;
    pObject = nullptr;
    T* pRead = nullptr;
    ar >> pRead;
    ar.ClaimOwnership(pRead);
    pObject = pRead;
}

// A reference to a record another owner holds (a block, a style).
template <class T, class TLink> void Reference(CArchive& ar, TLink& link)
{
    if (ar.IsStoring())
    {
        ar.WriteObject(link.Get());
        return;
    }
    T* pRead = nullptr;
    ar >> pRead;
    link.Set(pRead);
}

// A value array (32-bit integers, floats or doubles): count, then the values.
template <class T> void Values(CArchive& ar, std::vector<T>& aValues)
{
    if (ar.IsStoring())
        ar.WriteValueArray(aValues);
    else
        ar.ReadValueArray(aValues);
}

// A 16-bit value array.
inline void Words(CArchive& ar, std::vector<std::uint16_t>& aValues)
{
    if (ar.IsStoring())
    {
        ar.WriteCount(static_cast<std::uint32_t>(aValues.size()));
        for (std::uint16_t n : aValues)
            ar << n;
        return;
    }
    const std::uint32_t nCount = ar.ReadCount();
    ar.CheckCount(nCount, 2);
    aValues.resize(nCount);
    for (std::uint16_t& n : aValues)
        ar >> n;
}

// A colour number stored as a 16-bit value.
inline void Colour(CArchive& ar, std::int16_t& nColour)
{
    ar.Field<std::uint16_t>(nColour);
}
} // namespace dxfar
