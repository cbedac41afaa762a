#pragma once

#include "platform/Object.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class CDateTime;
class CElementDocServices;

static_assert(std::endian::native == std::endian::little,
              "the archive copies little-endian values as they are");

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
    std::string m_strText; // user-readable, UTF-8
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
    // Loading from bytes: the archive takes bytes handed over, and copies bytes lent to it.
    explicit CArchive(std::vector<std::uint8_t>&& aBytes);
    explicit CArchive(const std::vector<std::uint8_t>& aBytes);
    // Over a file: loading reads it now (throws generic when unreadable); storing writes at
    // Close().
    CArchive(const std::string& strPath, Mode mode);
    ~CArchive(); // does not write; call Close() to finish a file being stored

    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }
    void Close(); // writes the file of a storing file archive (throws generic on failure)
    // The file the archive reads or writes; empty for a memory archive. A memory archive that
    // stands in for a file (the built-in model) can be given that file's name.
    const std::string& GetFilePath() const { return m_strPath; }
    void SetFilePath(const std::string& strPath) { m_strPath = strPath; }

    // The bytes written, or those being read.
    const std::vector<std::uint8_t>& GetBuffer() const
    {
        return m_pLargeBytes == nullptr ? m_aBuffer : LargeBytesAsBuffer();
    }
    std::size_t GetPosition() const { return m_mode == store ? m_aBuffer.size() : m_nPos; }
    void Seek(std::size_t nPos); // loading only; clamps to the end
    std::size_t GetBytesLeft() const { return m_nBytes - m_nPos; } // 0 when storing

    // Raw bytes (the 16-byte model header is written and read this way).
    void Write(const void* pData, std::size_t nCount);
    std::size_t Read(void* pData, std::size_t nCount); // reads what is there, returns count
    void ReadExact(void* pData, std::size_t nCount);   // throws endOfFile when short

    // Primitives. BOOL is a 4-byte int on disk.
    CArchive& operator<<(std::uint8_t b)
    {
        WriteRaw(&b, sizeof b);
        return *this;
    }
    CArchive& operator<<(std::uint16_t w)
    {
        WriteRaw(&w, sizeof w);
        return *this;
    }
    CArchive& operator<<(std::uint32_t dw)
    {
        WriteRaw(&dw, sizeof dw);
        return *this;
    }
    CArchive& operator<<(std::int32_t n)
    {
        WriteRaw(&n, sizeof n);
        return *this;
    }
    CArchive& operator<<(float f)
    {
        WriteRaw(&f, sizeof f);
        return *this;
    }
    CArchive& operator<<(double d)
    {
        WriteRaw(&d, sizeof d);
        return *this;
    }
    CArchive& operator<<(const std::string& str); // UTF-8 in memory, CP932 (or 16-bit) on disk
    CArchive& operator<<(const char* psz)
    {
        return *this << std::string(psz != nullptr ? psz : "");
    }
    CArchive& operator<<(const CDateTime& dt);

    CArchive& operator>>(std::uint8_t& b)
    {
        ReadRaw(&b, sizeof b);
        return *this;
    }
    CArchive& operator>>(std::uint16_t& w)
    {
        ReadRaw(&w, sizeof w);
        return *this;
    }
    CArchive& operator>>(std::uint32_t& dw)
    {
        ReadRaw(&dw, sizeof dw);
        return *this;
    }
    CArchive& operator>>(std::int32_t& n)
    {
        ReadRaw(&n, sizeof n);
        return *this;
    }
    CArchive& operator>>(float& f)
    {
        ReadRaw(&f, sizeof f);
        return *this;
    }
    CArchive& operator>>(double& d)
    {
        ReadRaw(&d, sizeof d);
        return *this;
    }
    CArchive& operator>>(std::string& str);
    CArchive& operator>>(CDateTime& dt);

    void WriteBool(bool b) { *this << static_cast<std::int32_t>(b ? 1 : 0); }
    bool ReadBool()
    {
        std::int32_t n;
        *this >> n;
        return n != 0;
    }

    // Counts: a word below 0xFFFF, else 0xFFFF and a dword.
    void WriteCount(std::uint32_t nCount);
    std::uint32_t ReadCount();
    // Checks a count read from the archive against the bytes left, given the least number of
    // bytes each element takes on disk; throws endOfFile when it cannot fit.
    void CheckCount(std::uint64_t nCount, std::size_t nMinBytesEach) const
    {
        const std::size_t nLeft = GetBytesLeft();
        // nCount <= nLeft first, so the product cannot overflow.
        if (nCount > nLeft || nCount * (nMinBytesEach == 0 ? 1 : nMinBytesEach) > nLeft)
            ThrowCountTooLarge(nCount);
    }

    // Object references (null, new class, known class, back-reference). Reading an object of a
    // class that is not pRequired (or derived from it) throws badClass; pRequired null accepts
    // any class. A new object joins the archive's table before its record is read or written, so
    // a record may refer back to its own object.
    void WriteObject(const CObject* pObject);
    CObject* ReadObject(const CRuntimeClass* pRequired);

    template <class T> CArchive& operator<<(T* pObject) requires std::is_base_of_v<CObject, T>
    {
        WriteObject(pObject);
        return *this;
    }
    template <class T> CArchive& operator>>(T*& pObject) requires std::is_base_of_v<CObject, T>
    {
        pObject = static_cast<T*>(ReadObject(RUNTIME_CLASS(T)));
        return *this;
    }

    // Every object this archive has created while loading, in creation order (each once). The
    // archive owns none of them; after a failed load the caller can delete what it does not keep.
    std::vector<CObject*> GetLoadedObjects() const;
    // The same in two lists: the objects of pClass (or derived) and the others, each in creation
    // order. Where pClass is the reader-owned class (SetReaderOwnedClass) the archive knows each
    // object's side from the class it was made of, without reading the objects: a model's are
    // long out of the caches when its reader sorts out what was made.
    void GetLoadedObjects(const CRuntimeClass* pClass, std::vector<CObject*>& aOfClass,
                          std::vector<CObject*>& aOthers) const;
    // Takes an object out of the loaded table (after its reader turned it into a plain value and
    // deleted it), and out of the claimed ones: a later back-reference to it is then refused,
    // never followed.
    void ForgetLoadedObject(const CObject* pObject);

    // Loading: a record that owns what it read (and deletes it later) claims it. A damaged file
    // can name one object in two owning places; the second claim throws badIndex, so nothing is
    // ever deleted twice. A null object needs no claim.
    // An object is never claimed from inside its own record either: that owner would be owned by
    // what it owns, and neither would ever be deleted.
    void ClaimOwnership(const CObject* pObject);
    // Throws as ClaimOwnership would, claiming nothing: an owner of a whole tree checks all of it
    // before it claims any.
    void CheckClaim(const CObject* pObject) const;
    bool IsClaimed(const CObject* pObject) const;
    void ReleaseOwnership(const CObject* pObject); // the claimant hands the object back
    // Objects of pClass (or derived) belong to the reader of the whole archive, never to a
    // record inside it (the model's elements belong to the document): ClaimOwnership refuses
    // them with badClass, and the reader claims them with ClaimAsReader.
    void SetReaderOwnedClass(const CRuntimeClass* pClass)
    {
        m_pReaderOwnedClass = pClass;
        m_bReaderOwnedSetLate = m_bReaderOwnedSetLate || m_pIndex != nullptr;
    }
    void ClaimAsReader(const CObject* pObject);
    // Told of each object of the reader-owned class as soon as it is made, before its record is
    // read: the reader may ask the memory for what listing it will read (its records nest, so an
    // object is listed only after those of the objects it refers to).
    using FObjectMade = void (*)(const void* pContext, const CObject* pObject);
    void SetReaderOwnedObjectMade(FObjectMade pfnMade, const void* pContext)
    {
        m_pfnReaderOwnedMade = pfnMade;
        m_pReaderOwnedMadeContext = pContext;
    }

    // Writes an object that exists only while it is written (a plain map stored as its own class):
    // class tag and record, taking an index number as any object does, but never found again by
    // address, so a later object at the same address is not mistaken for it.
    void WriteTransientObject(const CObject& object);

    // Deepest nesting of object records this archive accepts (default 2,000, safe on an ordinary
    // thread stack). Readers that run on a larger stack (the model reader) raise it.
    void SetMaxDepth(int nMaxDepth) { m_nMaxDepth = nMaxDepth; }
    int GetMaxDepth() const { return m_nMaxDepth; }

    // Object lists and arrays: count, then one object reference per entry (an array slot may be
    // null). Reading appends, with T's runtime class as the required class.
    template <class T> void WriteObjectList(const std::vector<T*>& aObjects)
    {
        WriteCount(static_cast<std::uint32_t>(aObjects.size()));
        for (const T* pObject : aObjects)
            WriteObject(pObject);
    }
    template <class T> void ReadObjectList(std::vector<T*>& aObjects)
    {
        const std::uint32_t nCount = ReadCount();
        CheckCount(nCount, 2); // a reference takes at least its tag word
        aObjects.reserve(aObjects.size() + nCount);
        for (std::uint32_t i = 0; i < nCount; ++i)
            aObjects.push_back(static_cast<T*>(ReadObject(RUNTIME_CLASS(T))));
    }

    // The same for a list that owns its objects: each object is claimed as it is read, before it
    // joins the list, so a list never holds an object that another owner (or itself) holds.
    template <class T> void ReadOwnedObjectList(std::vector<T*>& aObjects)
    {
        const std::uint32_t nCount = ReadCount();
        CheckCount(nCount, 2);
        aObjects.reserve(aObjects.size() + nCount);
        for (std::uint32_t i = 0; i < nCount; ++i)
        {
            T* pObject = static_cast<T*>(ReadObject(RUNTIME_CLASS(T)));
            ClaimOwnership(pObject);
            aObjects.push_back(pObject);
        }
    }

    // Value arrays: count, then the values back to back (std::int32_t, float or double).
    // Reading replaces the array's content.
    template <class T>
    void WriteValueArray(const std::vector<T>& aValues) requires(std::is_same_v<T, std::int32_t> ||
                                                                 std::is_same_v<T, float> ||
                                                                 std::is_same_v<T, double>)
    {
        WriteCount(static_cast<std::uint32_t>(aValues.size()));
        for (T value : aValues)
            *this << value;
    }
    template <class T>
    void ReadValueArray(std::vector<T>& aValues) requires(std::is_same_v<T, std::int32_t> ||
                                                          std::is_same_v<T, float> ||
                                                          std::is_same_v<T, double>)
    {
        const std::uint32_t nCount = ReadCount();
        CheckCount(nCount, sizeof(T));
        aValues.resize(nCount);
        for (T& value : aValues)
            *this >> value;
    }

    // The two list forms above in one call for both directions: ar.ValueArray(m_aValues).
    template <class T> void ValueArray(std::vector<T>& aValues)
    {
        if (IsStoring())
            WriteValueArray(aValues);
        else
            ReadValueArray(aValues);
    }
    template <class T> void ObjectList(std::vector<T*>& aObjects)
    {
        if (IsStoring())
            WriteObjectList(aObjects);
        else
            ReadObjectList(aObjects);
    }

    // String lists: count, then the texts. Reading appends.
    void WriteStringList(const std::vector<std::string>& aTexts);
    void ReadStringList(std::vector<std::string>& aTexts);
    void StringList(std::vector<std::string>& aTexts)
    {
        if (IsStoring())
            WriteStringList(aTexts);
        else
            ReadStringList(aTexts);
    }

    // The fixed-size model header, raw bytes before anything else: strText zero-padded to
    // nSize bytes (a text of nSize bytes or more is cut so that a terminating zero remains).
    void WriteHeader(std::string_view strText, std::size_t nSize = 16);
    // Reads nSize bytes and compares them, as a zero-terminated text, with strText. When they
    // differ (or the archive is shorter) the position goes back to where it was: the header is
    // absent. Returns whether it was present.
    bool ReadHeader(std::string_view strText, std::size_t nSize = 16);

    // The schema stored for the object being read; valid once, during that object's Serialize
    // (then returns 0xFFFFFFFF).
    unsigned int GetObjectSchema();

    // The version word of a record: storing writes nCurrent as an int and returns it; loading
    // reads the stored version and refuses one above nCurrent: a newer record may hold fields this
    // program would misread. The refusal throws badIndex (the model format's code for a newer
    // version) naming the record (its class, when given) and both versions.
    int SerializeVersion(int nCurrent, const char* pszRecord = nullptr);
    // The same for a record that reads versions above the one it writes (records of versions
    // nCurrent + 1 to nNewest hold nothing more that this program keeps): storing writes
    // nCurrent, loading refuses a version above nNewest.
    int SerializeVersion(int nCurrent, int nNewest, const char* pszRecord);
    // nNewest of a record whose version word is never looked at: every stored version reads alike.
    static constexpr int EVERY_VERSION = std::numeric_limits<int>::max();
    // The same refusal for a version word read otherwise (one whose values have other meanings
    // as well): throws when nStored is above nCurrent.
    static void CheckVersion(int nStored, int nCurrent, const char* pszRecord = nullptr);

    // The per-field form of a versioned record, one call for both directions. Argument order is
    // wire order; TDisk is the type on disk when it differs from the member's (a float field held
    // as double, a BOOL held as bool): ar.Field<float>(nVer, V1, m_dSpeed). On storing nVer is the
    // record's own version, so the same test decides what is written and what is read.
    //
    // A field every version holds.
    template <class TDisk = void, class TMem> void Field(TMem& value)
    {
        using D = std::conditional_t<std::is_void_v<TDisk>, TMem, TDisk>;
        if constexpr (std::is_same_v<D, TMem>)
        {
            if (IsStoring())
                *this << value;
            else
                *this >> value;
        }
        else if (IsStoring())
            *this << static_cast<D>(value);
        else
        {
            D disk{};
            *this >> disk;
            value = static_cast<TMem>(disk);
        }
    }
    // A field present from version nSince on; an older record leaves the member as it is (the
    // object's own default).
    template <class TDisk = void, class TMem> void Field(int nVer, int nSince, TMem& value)
    {
        if (nVer >= nSince)
            Field<TDisk>(value);
    }
    // The same with the value an older record gives.
    template <class TDisk = void, class TMem>
    void Field(int nVer, int nSince, TMem& value, std::type_identity_t<TMem> absent)
    {
        if (nVer >= nSince)
            Field<TDisk>(value);
        else
            value = absent;
    }
    // A field present in versions nSince up to, not including, nUntil (it moved or went away at
    // nUntil); outside that range the member is left as it is.
    template <class TDisk = void, class TMem>
    void FieldIn(int nVer, int nSince, int nUntil, TMem& value)
    {
        if (nVer >= nSince && nVer < nUntil)
            Field<TDisk>(value);
    }
    // A field that records of versions nSince up to, not including, nUntil hold and this program
    // no longer keeps: read and dropped, never written. Out of line, so a dropped text takes no
    // room in a record's frame.
    template <class TDisk> [[gnu::noinline]] void Dropped(int nVer, int nSince, int nUntil)
    {
        if (!IsStoring() && nVer >= nSince && nVer < nUntil)
        {
            TDisk disk{};
            *this >> disk;
        }
    }
    // The same for a field every version below nUntil holds.
    template <class TDisk> void Dropped(int nVer, int nUntil)
    {
        Dropped<TDisk>(nVer, std::numeric_limits<int>::min(), nUntil);
    }

    CElementDocServices* m_pElementDocument = nullptr; // the document being read or written

private:
    Mode m_mode;
    std::string m_strPath; // file archives only
    // Storing: the bytes written. Loading: the bytes read, unless they are in m_pLargeBytes.
    mutable std::vector<std::uint8_t> m_aBuffer;
    // Loading: the bytes read and the place in them (storing reads nothing: no bytes).
    const std::uint8_t* m_pBytes = nullptr;
    std::size_t m_nBytes = 0;
    std::size_t m_nPos = 0;
    // A copy of lent bytes as large as a model's, in memory the system may back with large
    // pages: in small ones its every page is a fault of its own, and the copy took longer
    // than reading a model of a tenth of its size.
    std::uint8_t* m_pLargeBytes = nullptr;
    struct CIndexTable;
    CIndexTable* m_pIndex = nullptr; // class and object index table, made on first use
    unsigned int m_nObjectSchema = 0xFFFFFFFFu;
    int m_nDepth = 0; // nesting of object records being read or written
    int m_nMaxDepth = 2000;
    const CRuntimeClass* m_pReaderOwnedClass = nullptr;
    // Set once objects were read before the reader-owned class was last given: their entries
    // may not tell whether they are of it.
    bool m_bReaderOwnedSetLate = false;
    FObjectMade m_pfnReaderOwnedMade = nullptr;
    const void* m_pReaderOwnedMadeContext = nullptr;

    CIndexTable& Index()
    {
        if (m_pIndex == nullptr)
            CreateIndex();
        return *m_pIndex;
    }
    void CreateIndex();
    [[noreturn]] void ThrowEndOfFile() const; // writeOnly on a storing archive
    [[noreturn]] void ThrowReadOnly() const;
    [[noreturn]] void ThrowCountTooLarge(std::uint64_t nCount) const;
    const std::vector<std::uint8_t>& LargeBytesAsBuffer() const;
    void ReadRaw(void* pData, std::size_t nCount)
    {
        if (m_nBytes - m_nPos < nCount)
            ThrowEndOfFile();
        std::memcpy(pData, m_pBytes + m_nPos, nCount);
        m_nPos += nCount;
    }
    void WriteRaw(const void* pData, std::size_t nCount)
    {
        if (m_mode != store)
            ThrowReadOnly();
        const auto* p = static_cast<const std::uint8_t*>(pData);
        m_aBuffer.insert(m_aBuffer.end(), p, p + nCount);
    }
    std::uint32_t WriteClass(const CRuntimeClass* pClass);
    void Claim(const CObject* pObject);
    void CheckOwnable(const CObject& object) const;
    [[noreturn]] static void ThrowClaimedTwice(const CObject* pObject);
};
