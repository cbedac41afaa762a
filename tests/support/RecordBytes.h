#pragma once

#include "LoadedObjects.h"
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
// when the object looks up other elements while it reads. The caller owns the object; with
// bLeaveLoaded what the archive made along with it (all it made, when the record is refused) is
// the test's until it ends, else the caller's.
template <class T>
T* ReadRecordBytes(const std::vector<std::uint8_t>& aBytes, CElementDocServices* pDoc = nullptr,
                   bool bLeaveLoaded = false)
{
    CArchive in(aBytes);
    in.m_pElementDocument = pDoc;
    T* pObject = nullptr;
    try
    {
        pObject = static_cast<T*>(in.ReadObject(RUNTIME_CLASS(T)));
    }
    catch (...)
    {
        if (bLeaveLoaded)
            LeaveLoadedToTest(in);
        throw;
    }
    if (bLeaveLoaded)
        LeaveLoadedToTest(in, {pObject});
    return pObject;
}

// Whether the bytes hold the 32-bit number n anywhere, as the archive writes it.
inline bool HoldsInt32(const std::vector<std::uint8_t>& aBytes, std::int32_t n)
{
    for (std::size_t i = 0; i + 4 <= aBytes.size(); ++i)
        if (std::memcmp(&aBytes[i], &n, 4) == 0)
            return true;
    return false;
}

// A short fingerprint of a record's bytes (64-bit FNV-1a), for a test that pins a record it would
// take pages to spell out.
inline std::uint64_t RecordDigest(const std::vector<std::uint8_t>& aBytes)
{
    std::uint64_t h = 14695981039346656037ull;
    for (std::uint8_t b : aBytes)
        h = (h ^ b) * 1099511628211ull;
    return h;
}
