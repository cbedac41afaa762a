#pragma once

#include "LoadedObjects.h"
#include "platform/Archive.h"

#include <cstdint>
#include <cstring>
#include <vector>

// Writes a record's plain fields each with a value of its own, numbered from 101 (a float is the
// number times 0.125), so a field read from another's place or under another version shows in
// what the reader keeps.
class CNumberedFields
{
public:
    void Ints(int nCount = 1)
    {
        for (int k = 0; k < nCount; ++k)
            m_ar << static_cast<std::int32_t>(m_nNext++);
    }
    void Floats(int nCount = 1)
    {
        for (int k = 0; k < nCount; ++k)
            m_ar << static_cast<float>(m_nNext++) * 0.125f;
    }
    void Value(std::int32_t n) { m_ar << n; }
    void None(int nCount)
    {
        for (int k = 0; k < nCount; ++k)
            m_ar.WriteObject(static_cast<CObject*>(nullptr));
    }
    int Next() { return m_nNext++; } // the number of a field written by hand
    CArchive& Archive() { return m_ar; }
    const CArchive& Archive() const { return m_ar; }

private:
    CArchive m_ar;
    int m_nNext = 101;
};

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
