#pragma once

#include "platform/Object.h"

#include <cstdint>
#include <exception>
#include <string>
#include <type_traits>
#include <vector>

class CDateTime;
class CQoremuDoc;

// An archive read or write failure. Causes keep the codes of the model format's readers.
class CArchiveException : public std::exception
{
public:
    enum Cause
    {
        none = 0,
        generic = 1,
        readOnly = 2,
        endOfFile = 3,
        writeOnly = 4,
        badIndex = 5,
        badClass = 6,
        badSchema = 7,
    };

    CArchiveException(int nCause, std::string strText);

    int m_cause;
    const char* what() const noexcept override { return m_strText.c_str(); }

private:
    std::string m_strText;   // user-readable, UTF-8
};

// The model archive: little-endian primitives, counts, length-prefixed CP932 texts, date-times
// and object references with one class/object index table per archive. Works over a memory
// buffer; a file archive reads the whole file at construction and writes it at Close().
class CArchive
{
public:
    enum Mode
    {
        store = 0,
        load = 1,
    };

    // Storing into a memory buffer (GetBuffer() gives the bytes).
    CArchive();
    // Loading from bytes.
    explicit CArchive(std::vector<std::uint8_t> aBytes);
    // Over a file: loading reads it now (throws generic when unreadable); storing writes at Close().
    CArchive(const std::string& strPath, Mode mode);
    ~CArchive();   // does not write; call Close() to finish a file being stored

    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }
    void Close();   // writes the file of a storing file archive (throws generic on failure)

    const std::vector<std::uint8_t>& GetBuffer() const { return m_aBuffer; }
    std::size_t GetPosition() const { return m_nPos; }
    void Seek(std::size_t nPos);          // loading only; clamps to the end
    std::size_t GetBytesLeft() const;     // loading only

    // Raw bytes (the 16-byte model header is written and read this way).
    void Write(const void* pData, std::size_t nCount);
    std::size_t Read(void* pData, std::size_t nCount);   // reads what is there, returns count
    void ReadExact(void* pData, std::size_t nCount);     // throws endOfFile when short

    // Primitives. BOOL is a 4-byte int on disk.
    CArchive& operator<<(std::uint8_t b);
    CArchive& operator<<(std::uint16_t w);
    CArchive& operator<<(std::uint32_t dw);
    CArchive& operator<<(std::int32_t n);
    CArchive& operator<<(float f);
    CArchive& operator<<(double d);
    CArchive& operator<<(const std::string& str);   // UTF-8 in memory, CP932 (or 16-bit) on disk
    CArchive& operator<<(const char* psz) { return *this << std::string(psz); }
    CArchive& operator<<(const CDateTime& dt);

    CArchive& operator>>(std::uint8_t& b);
    CArchive& operator>>(std::uint16_t& w);
    CArchive& operator>>(std::uint32_t& dw);
    CArchive& operator>>(std::int32_t& n);
    CArchive& operator>>(float& f);
    CArchive& operator>>(double& d);
    CArchive& operator>>(std::string& str);
    CArchive& operator>>(CDateTime& dt);

    void WriteBool(bool b) { *this << static_cast<std::int32_t>(b ? 1 : 0); }
    bool ReadBool();

    // Counts: a word below 0xFFFF, else 0xFFFF and a dword.
    void WriteCount(std::uint32_t nCount);
    std::uint32_t ReadCount();
    // Checks a count read from the archive against the bytes left, given the least number of
    // bytes each element takes on disk; throws endOfFile when it cannot fit.
    void CheckCount(std::uint64_t nCount, std::size_t nMinBytesEach) const;

    // Object references (null, new class, known class, back-reference). Reading an object of a
    // class that is not pRequired (or derived from it) throws badClass.
    void WriteObject(const CObject* pObject);
    CObject* ReadObject(const CRuntimeClass* pRequired);

    template <class T>
    CArchive& operator<<(T* pObject)
        requires std::is_base_of_v<CObject, T>
    {
        WriteObject(pObject);
        return *this;
    }
    template <class T>
    CArchive& operator>>(T*& pObject)
        requires std::is_base_of_v<CObject, T>
    {
        pObject = static_cast<T*>(ReadObject(RUNTIME_CLASS(T)));
        return *this;
    }

    // The schema stored for the object being read; valid once, during that object's Serialize
    // (then returns 0xFFFFFFFF).
    unsigned int GetObjectSchema();

    // Version-led records: storing writes nCurrent as an int and returns it; loading reads the
    // stored version and throws badSchema (with both versions in the text) when it is newer.
    int SerializeVersion(int nCurrent);

    // One field of a versioned record: written always; read when nVer >= nSince, else set to
    // absent. TDisk is the type on disk when it differs from the member's (a float field held
    // as double, a BOOL held as bool): ar.Field<float>(nVer, V1, m_dSpeed).
    template <class TDisk = void, class TMem>
    void Field(int nVer, int nSince, TMem& value, std::type_identity_t<TMem> absent = TMem())
    {
        using D = std::conditional_t<std::is_void_v<TDisk>, TMem, TDisk>;
        if (IsStoring())
            *this << static_cast<D>(value);
        else if (nVer >= nSince)
        {
            D disk{};
            *this >> disk;
            value = static_cast<TMem>(disk);
        }
        else
            value = absent;
    }

    CQoremuDoc* m_pDocument = nullptr;   // the document being read or written

private:
    Mode m_mode;
    std::string m_strPath;                // file archives only
    std::vector<std::uint8_t> m_aBuffer;
    std::size_t m_nPos = 0;
    struct CIndexTable;
    CIndexTable* m_pIndex = nullptr;      // class and object index table, made on first use
    unsigned int m_nObjectSchema = 0xFFFFFFFFu;
};
