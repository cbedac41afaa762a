#pragma once

#include "platform/Archive.h"

#include <cstdint>
#include <cstring>
#include <vector>

// An object's record as a model file holds it, written with the document's services when the
// object looks up other elements while it writes.
inline std::vector<std::uint8_t> WriteRecordBytes(const CObject* pObject,
                                                  CElementDocServices* pDoc = nullptr)
{
    CArchive out;
    out.m_pElementDocument = pDoc;
    out.WriteObject(pObject);
    return out.GetBuffer();
}

// Reads back a record of class T (or of a class derived from it), with the document's services
// when the object looks up other elements while it reads. The caller owns the object.
template <class T>
T* ReadRecordBytes(const std::vector<std::uint8_t>& aBytes, CElementDocServices* pDoc = nullptr)
{
    CArchive in(aBytes);
    in.m_pElementDocument = pDoc;
    return static_cast<T*>(in.ReadObject(RUNTIME_CLASS(T)));
}

// Whether the bytes hold the 32-bit number n anywhere, as the archive writes it.
inline bool HoldsInt32(const std::vector<std::uint8_t>& aBytes, std::int32_t n)
{
    for (std::size_t i = 0; i + 4 <= aBytes.size(); ++i)
        if (std::memcmp(&aBytes[i], &n, 4) == 0)
            return true;
    return false;
}
