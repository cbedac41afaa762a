/*
 * Turns numbers, texts, date-times, counts and graphs of linked objects into one run of bytes and
 * back. A storing archive gathers its bytes in memory until Close writes them to the path; a
 * loading one has all its bytes from construction on and moves a position through them. Classes
 * and objects share one index sequence, and writer and reader must number them in the same order,
 * because later references are only numbers. Loading also records which objects an owner has
 * claimed, so a damaged file cannot give one object two owners. Failures are thrown as
 * CArchiveException.
 */
#include "platform/Archive.h"

#include "platform/AddressSet.h"
#include "platform/Cp932.h"
#include "platform/DateTime.h"
#include "platform/OpenTable.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <unordered_map>

#include "platform/Safeguards.h"

namespace
{
// Tags of object references.
constexpr std::uint16_t NULL_TAG = 0x0000;
// Has the CLASS_TAG bit set too, so ReadObject must test for this value before it masks the bit.
constexpr std::uint16_t NEW_CLASS_TAG = 0xFFFF;
// Joined with the index of a class already stored: 0x8005 announces a new object of class 5, while
// a plain 0x0005 refers back to object 5.
constexpr std::uint16_t CLASS_TAG = 0x8000;
constexpr std::uint16_t BIG_OBJECT_TAG = 0x7FFF;     // a dword index follows
constexpr std::uint32_t BIG_CLASS_TAG = 0x80000000u; // the class form of a dword index
// Leaves the top bit of a dword index free for BIG_CLASS_TAG.
constexpr std::uint32_t MAX_INDEX = 0x7FFFFFFEu;

// Lent bytes from this size on are copied into large pages. The heap keeps the room of a smaller
// copy for the next one (a model read again and again), but takes a larger one fresh from the
// system every time, faulting it in page by page.
constexpr std::size_t LARGE_COPY_BYTES = std::size_t(32) << 20;

// Object records nest when one refers to an object not yet stored (a chain of linked elements
// nests as deep as it is long). Deeper nesting than an archive's limit (CArchive::SetMaxDepth)
// is refused rather than risking the stack.

std::string ClassText(std::string_view strName)
{
    // The name may come straight from a damaged file, so whatever is not printable ASCII becomes
    // '?' before it enters an error message.
    std::string str;
    for (char c : strName)
        str += (c >= 0x20 && c < 0x7F) ? c : '?';
    return "\"" + str + "\"";
}
} // namespace

CArchiveException::CArchiveException(int nCause, std::string strText)
    : m_cause(nCause), m_strText(std::move(strText))
{
}

// One index sequence from 1 for classes and objects, in order of first appearance.
struct CArchive::CIndexTable
{
    // An entry holds either a class or an object. Entry 0 has neither, so a reference to index 0
    // fails both as a class and as an object.
    struct CLoadEntry
    {
        const CRuntimeClass* pClass; // a class entry (pObject null)
        CObject* pObject;            // an object entry
        unsigned int nSchema;        // the schema stored with a class entry
        bool bReaderOwned;           // the object, or a class entry's objects, of the reader-owned
                                     // class
    };
    // [0]: no object. A large model's table is megabytes: it takes large pages.
    std::vector<CLoadEntry, qmem::CTableAllocator<CLoadEntry>> aLoad{
        CLoadEntry{nullptr, nullptr, 0, false}};
    // Keyed by address: an object entered here must stay alive until storing ends, or another made
    // at its address would be written as a reference to it.
    std::unordered_map<const void*, std::uint32_t> mapStore; // class or object -> index
    // Starts at 1 to agree with aLoad, whose entry 0 is taken.
    std::uint32_t nNextStore = 1;
    // Loading: owned objects. A model's every element and many of its records are claimed, and
    // the questions come mostly in the order the objects were made: the set keeps neighbours in
    // memory together, so those questions read its lines one after another.
    CAddressSet setClaimed;
    // Loading: the objects whose records are being read, outermost first.
    std::vector<const CObject*> aReading;
};

namespace
{
// Counts the nesting of object records and restores the schema of the enclosing record.
class CRecordScope
{
public:
    // With a limit of 3, the fourth nested record is refused.
    CRecordScope(int& nDepth, int nMaxDepth, unsigned int& nSchemaSlot, unsigned int nSchema)
        : m_nDepth(nDepth), m_nSchemaSlot(nSchemaSlot), m_nSaved(nSchemaSlot)
    {
        if (++m_nDepth > nMaxDepth)
        {
            // The destructor does not run for an object whose constructor throws, so the count is
            // taken back here.
            --m_nDepth;
            throw CArchiveException(CArchiveException::generic,
                                    "The model file nests its objects too deeply to be read.");
        }
        m_nSchemaSlot = nSchema;
    }
    ~CRecordScope()
    {
        --m_nDepth;
        // The enclosing record gets back what it had: its schema if it has not asked for it yet,
        // or the "already taken" value of GetObjectSchema if it has.
        m_nSchemaSlot = m_nSaved;
    }

private:
    int& m_nDepth;
    unsigned int& m_nSchemaSlot;
    unsigned int m_nSaved;
};

// Keeps an object on the list of those being read while its record is.
class CReadingScope
{
public:
    CReadingScope(std::vector<const CObject*>& aReading, const CObject* pObject)
        : m_aReading(aReading)
    {
        m_aReading.push_back(pObject);
    }
    // Takes off the last entry without looking at it, which is right only because the scopes end
    // in the reverse order of their making, also when an exception passes through.
    ~CReadingScope() { m_aReading.pop_back(); }
    CReadingScope(const CReadingScope&) = delete;
    CReadingScope& operator=(const CReadingScope&) = delete;

private:
    std::vector<const CObject*>& m_aReading;
};
} // namespace

// A storing archive without a path: Close writes nothing, and the bytes stay in the buffer.
CArchive::CArchive() : m_mode(store)
{
}

// Takes the caller's bytes over without a copy. m_pBytes and m_nBytes are read from m_aBuffer
// after the move, so the class must declare m_aBuffer before them.
CArchive::CArchive(std::vector<std::uint8_t>&& aBytes)
    : m_mode(load), m_aBuffer(std::move(aBytes)), m_pBytes(m_aBuffer.data()),
      m_nBytes(m_aBuffer.size())
{
}

// Copies the bytes, so the caller's vector may change or go away while the archive is read.
CArchive::CArchive(const std::vector<std::uint8_t>& aBytes) : m_mode(load), m_nBytes(aBytes.size())
{
    if (m_nBytes >= LARGE_COPY_BYTES)
    {
        // In this branch m_aBuffer stays empty until LargeBytesAsBuffer fills it. The destructor
        // frees the block by m_nBytes, so that size must not change afterwards.
        m_pLargeBytes = static_cast<std::uint8_t*>(qmem::AllocateLargeTableBlock(m_nBytes));
        std::memcpy(m_pLargeBytes, aBytes.data(), m_nBytes);
        m_pBytes = m_pLargeBytes;
    }
    else
    {
        m_aBuffer = aBytes;
        m_pBytes = m_aBuffer.data();
    }
}

// Loading reads the whole file here and throws with the reason when that fails. Storing does not
// touch the disk before Close.
CArchive::CArchive(const std::string& strPath, Mode mode) : m_mode(mode), m_strPath(strPath)
{
    if (mode == store)
        return;
    std::string strReason;
    if (!qpath::ReadWholeFile(strPath, m_aBuffer, &strReason))
        throw CArchiveException(CArchiveException::generic, strReason);
    m_pBytes = m_aBuffer.data();
    m_nBytes = m_aBuffer.size();
}

// Does not call Close: a storing archive destroyed without it leaves its file unwritten. The index
// table goes, but the objects it points to are not deleted; they belong to whoever loaded them.
CArchive::~CArchive()
{
    delete m_pIndex;
    if (m_pLargeBytes != nullptr)
        qmem::FreeLargeTableBlock(m_pLargeBytes, m_nBytes);
}

// Asked for seldom (a reader looks at the bytes it reads only in tests): the copy is made once.
const std::vector<std::uint8_t>& CArchive::LargeBytesAsBuffer() const
{
    // The sizes differ only while the large block has not been copied; after the first call they
    // agree and the same buffer is returned.
    if (m_aBuffer.size() != m_nBytes)
        m_aBuffer.assign(m_pLargeBytes, m_pLargeBytes + m_nBytes);
    return m_aBuffer;
}

// Does nothing when loading or without a path. The buffer is kept, so a second call would write
// the file again.
void CArchive::Close()
{
    if (m_mode != store || m_strPath.empty())
        return;
    std::ofstream file(m_strPath, std::ios::binary | std::ios::trunc);
    if (file)
        file.write(reinterpret_cast<const char*>(m_aBuffer.data()),
                   static_cast<std::streamsize>(m_aBuffer.size()));
    // Closed by hand so that a failure to flush the last bytes shows in the stream's state below;
    // the stream's destructor would hide it.
    if (file)
        file.close();
    if (!file)
        throw CArchiveException(CArchiveException::generic,
                                "Cannot write the file " + m_strPath + ".");
}

// To be called only while m_pIndex is null, since the pointer is overwritten.
void CArchive::CreateIndex()
{
    m_pIndex = new CIndexTable;
    // Loading: room for the objects of a file of small records, so the table rarely moves.
    if (m_mode == load)
        m_pIndex->aLoad.reserve(std::min<std::size_t>(GetBytesLeft() / 32, 1u << 20) + 1);
}

// Picks the cause by mode, so that reading from a storing archive is not reported as a damaged
// file. The position in the message is the length of the whole data, not where the failed read
// began.
void CArchive::ThrowEndOfFile() const
{
    if (m_mode == store)
        throw CArchiveException(CArchiveException::writeOnly,
                                "An archive being stored cannot be read.");
    throw CArchiveException(CArchiveException::endOfFile, "The model file ends early (at byte " +
                                                              std::to_string(m_nBytes) + ").");
}

void CArchive::ThrowReadOnly() const
{
    throw CArchiveException(CArchiveException::readOnly,
                            "An archive being loaded cannot be written.");
}

// A position past the end stops at the end: 500 in an archive of 200 bytes becomes 200. A storing
// archive ignores the call.
void CArchive::Seek(std::size_t nPos)
{
    if (m_mode == load)
        m_nPos = nPos < m_nBytes ? nPos : m_nBytes;
}

void CArchive::Write(const void* pData, std::size_t nCount)
{
    WriteRaw(pData, nCount);
}

// Gives what is there instead of throwing: with 10 bytes left, a request for 16 copies 10 and
// returns 10. The caller has to compare the result with what it asked for.
std::size_t CArchive::Read(void* pData, std::size_t nCount)
{
    const std::size_t nLeft = GetBytesLeft();
    if (nCount > nLeft)
        nCount = nLeft;
    if (nCount > 0)
        std::memcpy(pData, m_pBytes + m_nPos, nCount);
    m_nPos += nCount;
    return nCount;
}

void CArchive::ReadExact(void* pData, std::size_t nCount)
{
    ReadRaw(pData, nCount);
}

// Texts ------------------------------------------------------------------------------------------

namespace
{
// A length of 200 takes one byte; 300 takes 0xFF and a word. 0xFFFE already goes into the dword
// form, because as a word it marks a text of 16-bit units.
void WriteLength(CArchive& ar, std::size_t nLength)
{
    if (nLength < 0xFF)
        ar << static_cast<std::uint8_t>(nLength);
    else if (nLength < 0xFFFE)
        ar << static_cast<std::uint8_t>(0xFF) << static_cast<std::uint16_t>(nLength);
    else
        ar << static_cast<std::uint8_t>(0xFF) << static_cast<std::uint16_t>(0xFFFF)
           << static_cast<std::uint32_t>(nLength);
}
} // namespace

CArchive& CArchive::operator<<(const std::string& str)
{
    std::string strBytes;
    // The byte form only where it reads back as this very text: an escape code before a byte it
    // pairs with, or a private-use code that stands for a byte with a character of its own, would
    // read back as other text, and two keys of a map as one.
    if (Utf8ToCp932(str, strBytes) && (strBytes == str || Cp932ToUtf8(strBytes) == str))
    {
        // Counts code page 932 bytes, not characters: a kanji of two bytes counts as 2.
        WriteLength(*this, strBytes.size());
        WriteRaw(strBytes.data(), strBytes.size());
        return *this;
    }
    // Code page 932 cannot hold this text: the 16-bit form keeps every character.
    const std::u16string str16 = Utf8ToUtf16(str);
    *this << static_cast<std::uint8_t>(0xFF) << static_cast<std::uint16_t>(0xFFFE);
    // Counts 16-bit units, so a character stored as a surrogate pair counts as 2. A text of 3
    // units begins 0xFF, 0xFFFE, 3.
    WriteLength(*this, str16.size());
    for (char16_t ch : str16)
        *this << static_cast<std::uint16_t>(ch);
    return *this;
}

// Reads the forms operator<< writes. str is assigned only after its whole text has been read, so a
// file that ends early leaves it as it was.
CArchive& CArchive::operator>>(std::string& str)
{
    bool bWide = false;
    std::uint32_t nLength;
    std::uint8_t b;
    *this >> b;
    if (b < 0xFF)
        nLength = b;
    else
    {
        std::uint16_t w;
        *this >> w;
        if (w == 0xFFFE)
        {
            // The 16-bit form: the length prefix follows again, counting 16-bit units.
            bWide = true;
            *this >> b;
            // A short length is copied into w, so the test below serves both forms.
            if (b < 0xFF)
                w = b;
            else
                *this >> w;
        }
        // After the bytes 0xFF, 0xFFFE, 3, both b and w are 3 and the length is 3. After 0xFF and
        // the word 300, w gives 300. Only 0xFF followed by 0xFFFF leads on to the dword.
        if (b < 0xFF || w < 0xFFFF)
            nLength = w;
        else
            *this >> nLength;
    }
    if (bWide)
    {
        // Comes before the string is sized, so a damaged length is refused rather than allocated.
        CheckCount(nLength, 2);
        std::u16string str16(nLength, u'\0');
        for (char16_t& ch : str16)
        {
            std::uint16_t w;
            *this >> w;
            ch = w;
        }
        str = Utf16ToUtf8(str16);
    }
    else
    {
        // The text is taken directly from the archive's bytes without a read call, so this check
        // alone keeps the view inside them.
        CheckCount(nLength, 1);
        const auto* p = reinterpret_cast<const char*>(m_pBytes + m_nPos);
        str = Cp932ToUtf8(std::string_view(p, nLength));
        // Moves by the stored bytes; the UTF-8 result may have another length.
        m_nPos += nLength;
    }
    return *this;
}

void CArchive::WriteStringList(const std::vector<std::string>& aTexts)
{
    WriteCount(static_cast<std::uint32_t>(aTexts.size()));
    for (const std::string& str : aTexts)
        *this << str;
}

// Adds to aTexts without clearing it, so a caller that wants only the stored texts passes an empty
// vector.
void CArchive::ReadStringList(std::vector<std::string>& aTexts)
{
    const std::uint32_t nCount = ReadCount();
    // Even an empty text takes its length byte, so a list cannot have more texts than there are
    // bytes left.
    CheckCount(nCount, 1);
    aTexts.reserve(aTexts.size() + nCount);
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        std::string str;
        *this >> str;
        aTexts.push_back(std::move(str));
    }
}

// Date-times -------------------------------------------------------------------------------------

CArchive& CArchive::operator<<(const CDateTime& dt)
{
    return *this << static_cast<std::int32_t>(dt.m_status) << dt.m_dt;
}

// Reads into locals first: a file that ends early or holds an unknown status leaves dt unchanged.
CArchive& CArchive::operator>>(CDateTime& dt)
{
    std::int32_t nStatus;
    double d;
    *this >> nStatus >> d;
    // Tested before the cast. The range holds only as long as valid is the lowest status and null
    // the highest.
    if (nStatus < CDateTime::valid || nStatus > CDateTime::null)
        throw CArchiveException(CArchiveException::generic,
                                "The model file holds a date-time of unknown status " +
                                    std::to_string(nStatus) + ".");
    dt.m_status = static_cast<CDateTime::Status>(nStatus);
    dt.m_dt = d;
    return *this;
}

// Counts -----------------------------------------------------------------------------------------

void CArchive::WriteCount(std::uint32_t nCount)
{
    // 65534 is stored as a word; 65535 is the mark itself, so it takes the mark and a dword.
    // Unlike in a text's length, 0xFFFE has no special meaning here.
    if (nCount < 0xFFFF)
        *this << static_cast<std::uint16_t>(nCount);
    else
        *this << static_cast<std::uint16_t>(0xFFFF) << nCount;
}

// Returns the count as stored. A caller that reserves memory by it has to pass it to CheckCount
// first, as ReadStringList does.
std::uint32_t CArchive::ReadCount()
{
    std::uint16_t w;
    *this >> w;
    if (w != 0xFFFF)
        return w;
    std::uint32_t dw;
    *this >> dw;
    return dw;
}

// Uses the cause of a file that ends early, since the items counted would run past its end.
void CArchive::ThrowCountTooLarge(std::uint64_t nCount) const
{
    throw CArchiveException(CArchiveException::endOfFile,
                            "The model file is damaged: a count of " + std::to_string(nCount) +
                                " does not fit in the " + std::to_string(GetBytesLeft()) +
                                " bytes left.");
}

// Header and versions ----------------------------------------------------------------------------

void CArchive::WriteHeader(std::string_view strText, std::size_t nSize)
{
    std::vector<std::uint8_t> ab(nSize, 0);
    // Leaves room for at least one zero at the end: in 8 bytes, "MODEL" is followed by three
    // zeros, and a text of 10 characters is cut to 7.
    const std::size_t n = nSize == 0 ? 0 : std::min(strText.size(), nSize - 1);
    std::memcpy(ab.data(), strText.data(), n);
    WriteRaw(ab.data(), ab.size());
}

// On false the position is where it was, so the caller can try another header text at the same
// place. strText must be shorter than nSize: WriteHeader cuts a longer one, which then no longer
// compares equal.
bool CArchive::ReadHeader(std::string_view strText, std::size_t nSize)
{
    const std::size_t nStart = m_nPos;
    if (GetBytesLeft() < nSize)
        return false;
    const auto* p = reinterpret_cast<const char*>(m_pBytes + m_nPos);
    // The stored text ends at its first zero, or at nSize when there is none, so the search does
    // not leave the field.
    const std::string_view strStored(p, strnlen(p, nSize));
    if (strStored == strText)
    {
        m_nPos += nSize;
        return true;
    }
    Seek(nStart);
    return false;
}

int CArchive::SerializeVersion(int nCurrent, const char* pszRecord)
{
    return SerializeVersion(nCurrent, nCurrent, pszRecord);
}

// Storing writes nCurrent; loading accepts anything up to nNewest and returns the stored number,
// by which the caller chooses what to read. With 3 and 5, records are written as version 3 but
// read up to version 5.
int CArchive::SerializeVersion(int nCurrent, int nNewest, const char* pszRecord)
{
    if (IsStoring())
    {
        *this << static_cast<std::int32_t>(nCurrent);
        return nCurrent;
    }
    std::int32_t nStored;
    *this >> nStored;
    CheckVersion(nStored, nNewest, pszRecord);
    return nStored;
}

void CArchive::CheckVersion(int nStored, int nCurrent, const char* pszRecord)
{
    // Only newer versions are refused. Older ones pass, and the record's own reader must handle
    // them.
    if (nStored > nCurrent)
        throw CArchiveException(
            CArchiveException::badIndex,
            std::string("The model file holds a ") +
                (pszRecord != nullptr ? std::string(pszRecord) + " " : std::string()) +
                "record of version " + std::to_string(nStored) +
                "; this program reads up to version " + std::to_string(nCurrent) + ".");
}

// Gives the schema once per record: a second call in the same record returns 0xFFFFFFFF. Serialize
// should therefore keep the value if it needs it again.
unsigned int CArchive::GetObjectSchema()
{
    const unsigned int nSchema = m_nObjectSchema;
    m_nObjectSchema = 0xFFFFFFFFu;
    return nSchema;
}

// Object references ------------------------------------------------------------------------------

std::uint32_t CArchive::WriteClass(const CRuntimeClass* pClass)
{
    CIndexTable& index = Index();
    const auto it = index.mapStore.find(pClass);
    if (it != index.mapStore.end())
    {
        const std::uint32_t nIndex = it->second;
        // Index 5 becomes the word 0x8005. From 0x7FFF on the word would collide with
        // NEW_CLASS_TAG, so the index goes into a dword: 0x7FFF, then 0x80007FFF.
        if (nIndex < BIG_OBJECT_TAG)
            *this << static_cast<std::uint16_t>(CLASS_TAG | nIndex);
        else
            *this << BIG_OBJECT_TAG << (BIG_CLASS_TAG | nIndex);
        return nIndex;
    }
    const std::string_view strName(pClass->m_lpszClassName);
    // Refused before a byte is written: ReadObject could not create an object of such a class, and
    // the name's length has to fit its word.
    if (pClass->m_pfnCreateObject == nullptr || strName.size() > 0xFFFE)
        throw CArchiveException(CArchiveException::badClass,
                                "The class " + ClassText(strName) +
                                    " cannot be stored in a model file.");
    if (index.nNextStore > MAX_INDEX)
        throw CArchiveException(CArchiveException::generic, "Too many objects for one model file.");
    *this << NEW_CLASS_TAG << static_cast<std::uint16_t>(pClass->GetStoredSchema())
          << static_cast<std::uint16_t>(strName.size());
    WriteRaw(strName.data(), strName.size());
    // The class takes its number before its object does. The first object written makes its class
    // 1 and itself 2; a second one of that class is written with 0x8001 and becomes 3.
    const std::uint32_t nIndex = index.nNextStore++;
    index.mapStore.emplace(pClass, nIndex);
    return nIndex;
}

void CArchive::WriteObject(const CObject* pObject)
{
    if (pObject == nullptr)
    {
        *this << NULL_TAG;
        return;
    }
    CIndexTable& index = Index();
    // An object met before is stored as its number only, so shared objects stay shared after
    // loading.
    const auto it = index.mapStore.find(pObject);
    if (it != index.mapStore.end())
    {
        const std::uint32_t nIndex = it->second;
        if (nIndex < BIG_OBJECT_TAG)
            *this << static_cast<std::uint16_t>(nIndex);
        else
            *this << BIG_OBJECT_TAG << nIndex;
        return;
    }
    const CRuntimeClass* pClass = pObject->GetRuntimeClass();
    WriteClass(pClass);
    if (index.nNextStore > MAX_INDEX)
        throw CArchiveException(CArchiveException::generic, "Too many objects for one model file.");
    // Entered before its record is written: a record that leads back to this object then writes
    // the number instead of nesting without end.
    index.mapStore.emplace(pObject, index.nNextStore++);
    CRecordScope scope(m_nDepth, m_nMaxDepth, m_nObjectSchema, pClass->GetStoredSchema());
    // Serialize is not const, but storing only reads the object.
    const_cast<CObject*>(pObject)->Serialize(*this);
}

// Returns null for a stored null; a null pRequired accepts any class. Two references to one object
// return the same pointer, so a caller that will delete the result should claim it with
// ClaimOwnership.
CObject* CArchive::ReadObject(const CRuntimeClass* pRequired)
{
    std::uint16_t wTag;
    *this >> wTag;
    if (wTag == NULL_TAG)
        return nullptr;

    CIndexTable& index = Index();
    std::uint32_t nIndex;
    bool bClass;
    if (wTag == NEW_CLASS_TAG)
    {
        bClass = true;
        nIndex = 0;
    }
    else if (wTag == BIG_OBJECT_TAG)
    {
        std::uint32_t dw;
        *this >> dw;
        bClass = (dw & BIG_CLASS_TAG) != 0;
        nIndex = dw & ~BIG_CLASS_TAG;
    }
    else
    {
        bClass = (wTag & CLASS_TAG) != 0;
        nIndex = wTag & ~CLASS_TAG;
    }

    if (!bClass)
    {
        // A back-reference to an object already read.
        if (nIndex >= index.aLoad.size() || index.aLoad[nIndex].pObject == nullptr)
            throw CArchiveException(CArchiveException::badIndex,
                                    "The model file refers to object " + std::to_string(nIndex) +
                                        ", which it has not defined.");
        CObject* pObject = index.aLoad[nIndex].pObject;
        // Every object is a CObject, so that requirement needs no look at the object.
        if (pRequired != nullptr && pRequired != RUNTIME_CLASS(CObject) &&
            !pObject->IsKindOf(pRequired))
            throw CArchiveException(CArchiveException::badClass,
                                    "The model file holds an object of class " +
                                        ClassText(pObject->GetRuntimeClass()->m_lpszClassName) +
                                        " where " + ClassText(pRequired->m_lpszClassName) +
                                        " is expected.");
        return pObject;
    }

    const CRuntimeClass* pClass;
    unsigned int nSchema;
    bool bReaderOwned;
    if (wTag == NEW_CLASS_TAG)
    {
        std::uint16_t wSchema, wLength;
        *this >> wSchema >> wLength;
        CheckCount(wLength, 1);
        // A view into the archive's own bytes, which do not change while loading; it stays valid
        // for the messages below.
        const std::string_view strName(reinterpret_cast<const char*>(m_pBytes + m_nPos), wLength);
        m_nPos += wLength;
        pClass = CRuntimeRegistry::Global().Find(strName);
        if (pClass == nullptr || pClass->m_pfnCreateObject == nullptr)
            throw CArchiveException(CArchiveException::badClass,
                                    "The model file holds an object of the unknown class " +
                                        ClassText(strName) + ".");
        nSchema = wSchema;
        // A class that is not versionable must match exactly. For a versionable one the stored
        // schema is handed on, and its Serialize gets it from GetObjectSchema.
        if (!pClass->IsVersionable() && nSchema != pClass->GetStoredSchema())
            throw CArchiveException(CArchiveException::badSchema,
                                    "The model file holds class " + ClassText(strName) +
                                        " in schema " + std::to_string(nSchema) +
                                        "; this program reads schema " +
                                        std::to_string(pClass->GetStoredSchema()) + ".");
        // Worked out once per class and copied to each of its objects, which saves walking the
        // class's bases for each object read.
        bReaderOwned = m_pReaderOwnedClass != nullptr && pClass->IsDerivedFrom(m_pReaderOwnedClass);
        // Takes the next index before the object does, the same order in which WriteClass and
        // WriteObject give out numbers.
        index.aLoad.push_back({pClass, nullptr, nSchema, bReaderOwned});
    }
    else
    {
        if (nIndex >= index.aLoad.size() || index.aLoad[nIndex].pClass == nullptr)
            throw CArchiveException(CArchiveException::badIndex, "The model file refers to class " +
                                                                     std::to_string(nIndex) +
                                                                     ", which it has not defined.");
        // Copied as values, because adding the object below may move the table's entries.
        pClass = index.aLoad[nIndex].pClass;
        nSchema = index.aLoad[nIndex].nSchema;
        bReaderOwned = index.aLoad[nIndex].bReaderOwned;
    }

    // Tested before the object is made, so a refusal leaves nothing to delete.
    if (pRequired != nullptr && !pClass->IsDerivedFrom(pRequired))
        throw CArchiveException(CArchiveException::badClass,
                                "The model file holds an object of class " +
                                    ClassText(pClass->m_lpszClassName) + " where " +
                                    ClassText(pRequired->m_lpszClassName) + " is expected.");
    CObject* pObject = pClass->CreateObject();
    if (pObject == nullptr)
        throw CArchiveException(CArchiveException::badClass,
                                "An object of class " + ClassText(pClass->m_lpszClassName) +
                                    " cannot be created.");
    // Joins the table before its record is read, so the record may refer back to it.
    index.aLoad.push_back({nullptr, pObject, 0, bReaderOwned});
    // Called before the record is read: the receiver gets the object as its creation left it, and
    // knows of it even if reading the record then fails.
    if (bReaderOwned && m_pfnReaderOwnedMade != nullptr)
        m_pfnReaderOwnedMade(m_pReaderOwnedMadeContext, pObject);
    CRecordScope scope(m_nDepth, m_nMaxDepth, m_nObjectSchema, nSchema);
    CReadingScope reading(index.aReading, pObject);
    // If this throws, the object is not deleted here. It stays in the table, where
    // GetLoadedObjects still finds it.
    pObject->Serialize(*this);
    return pObject;
}

// In the order the objects were made, with those whose records were read only in part and without
// those forgotten. Empty when there is no index yet.
std::vector<CObject*> CArchive::GetLoadedObjects() const
{
    std::vector<CObject*> aObjects;
    if (m_pIndex != nullptr)
    {
        aObjects.reserve(m_pIndex->aLoad.size());
        for (const auto& entry : m_pIndex->aLoad)
        {
            if (entry.pObject != nullptr)
                aObjects.push_back(entry.pObject);
        }
    }
    return aObjects;
}

// Adds to both vectors without clearing them; without an index they stay as they are.
void CArchive::GetLoadedObjects(const CRuntimeClass* pClass, std::vector<CObject*>& aOfClass,
                                std::vector<CObject*>& aOthers) const
{
    if (m_pIndex == nullptr)
        return;
    // The entries' flags answer only for the class they were worked out with, and only if it was
    // set in time. Otherwise each object is asked itself.
    const bool bByEntry =
        pClass != nullptr && pClass == m_pReaderOwnedClass && !m_bReaderOwnedSetLate;
    for (const auto& entry : m_pIndex->aLoad)
    {
        if (entry.pObject == nullptr)
            continue;
        const bool bOfClass = bByEntry ? entry.bReaderOwned : entry.pObject->IsKindOf(pClass);
        (bOfClass ? aOfClass : aOthers).push_back(entry.pObject);
    }
}

void CArchive::ForgetLoadedObject(const CObject* pObject)
{
    if (m_pIndex == nullptr || pObject == nullptr)
        return;
    // Its claim goes with it: the next object read may be made at the same address.
    m_pIndex->setClaimed.Erase(pObject);
    auto& aLoad = m_pIndex->aLoad;
    // Goes from the newest entry back to 1, leaving out entry 0, so an object just read is found
    // at once.
    for (std::size_t i = aLoad.size(); i-- > 1;)
    {
        if (aLoad[i].pObject == pObject)
        {
            // Emptied rather than removed, since removal would shift the numbers of all later
            // entries. A later reference to this number is refused as undefined.
            aLoad[i].pObject = nullptr;
            return;
        }
    }
}

// Writes a full record at each call and does not enter the object's address, so the object may be
// destroyed afterwards and its address used again.
void CArchive::WriteTransientObject(const CObject& object)
{
    CIndexTable& index = Index();
    const CRuntimeClass* pClass = object.GetRuntimeClass();
    WriteClass(pClass);
    if (index.nNextStore > MAX_INDEX)
        throw CArchiveException(CArchiveException::generic, "Too many objects for one model file.");
    // ReadObject adds an entry for this object like for any other; without the step, every later
    // number would be off by one.
    ++index.nNextStore; // the number is taken; nothing can refer back to it
    CRecordScope scope(m_nDepth, m_nMaxDepth, m_nObjectSchema, pClass->GetStoredSchema());
    const_cast<CObject&>(object).Serialize(*this);
}

// Called by a record that will delete the object. Throws when the object belongs to the reader,
// when its own record is still being read, or when it already has an owner.
void CArchive::ClaimOwnership(const CObject* pObject)
{
    if (pObject == nullptr)
        return;
    CheckOwnable(*pObject);
    Claim(pObject);
}

// Makes the tests of ClaimOwnership without recording a claim, so the object can still be claimed
// afterwards.
void CArchive::CheckClaim(const CObject* pObject) const
{
    if (pObject == nullptr)
        return;
    CheckOwnable(*pObject);
    if (IsClaimed(pObject))
        ThrowClaimedTwice(pObject);
}

void CArchive::CheckOwnable(const CObject& object) const
{
    if (m_pReaderOwnedClass != nullptr && object.IsKindOf(m_pReaderOwnedClass))
        throw CArchiveException(CArchiveException::badClass,
                                "The model file is damaged: an object of class " +
                                    ClassText(object.GetRuntimeClass()->m_lpszClassName) +
                                    " is stored inside a record that would own it.");
    // An object on this list encloses the record now being read, so owning it from there would
    // close a circle of owners. The list is only as long as the nesting is deep.
    if (m_pIndex != nullptr && std::find(m_pIndex->aReading.begin(), m_pIndex->aReading.end(),
                                         &object) != m_pIndex->aReading.end())
        throw CArchiveException(CArchiveException::badIndex,
                                "The model file is damaged: an object of class " +
                                    ClassText(object.GetRuntimeClass()->m_lpszClassName) +
                                    " is stored inside its own record.");
}

// Leaves out CheckOwnable, which would refuse the very objects the reader is meant to own. A
// second claim still throws.
void CArchive::ClaimAsReader(const CObject* pObject)
{
    Claim(pObject);
}

void CArchive::Claim(const CObject* pObject)
{
    if (pObject == nullptr)
        return;
    // Insert returning false is the test for a second owner, so testing and recording are one
    // step.
    if (!Index().setClaimed.Insert(pObject))
        ThrowClaimedTwice(pObject);
}

void CArchive::ThrowClaimedTwice(const CObject* pObject)
{
    throw CArchiveException(CArchiveException::badIndex,
                            "The model file is damaged: an object of class " +
                                ClassText(pObject->GetRuntimeClass()->m_lpszClassName) +
                                " is stored in two places that each own it.");
}

// False for null and before an index exists; asking does not create one.
bool CArchive::IsClaimed(const CObject* pObject) const
{
    return m_pIndex != nullptr && pObject != nullptr && m_pIndex->setClaimed.Contains(pObject);
}

// Takes the claim back so that another owner can claim the object. The object keeps its index, and
// later references to it still work.
void CArchive::ReleaseOwnership(const CObject* pObject)
{
    if (m_pIndex == nullptr || pObject == nullptr)
        return;
    m_pIndex->setClaimed.Erase(pObject);
}
