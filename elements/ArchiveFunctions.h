#pragma once

#include "platform/Archive.h"
#include "platform/ObList.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CGLElement;
class CMessage;
class COrderedStringMap;

using CElementMap = std::map<std::string, CGLElement*>; // name -> element, not owning
using CTextMap = CInsertionOrderedMap<std::string>;     // text -> text, in insertion order
using CObjectMap = CInsertionOrderedMap<CObject*>;      // text -> owned object

// ---- Archive forms shared by element records ----

// Refuses a damaged record: the archive's failure "record: what is wrong", of the given cause.
[[noreturn]] void ThrowDamagedRecord(const char* pszRecord, const std::string& strWhat,
                                     int nCause = CArchiveException::badSchema);

// Count (32-bit), then one object per entry. Loading appends; a count below 1 reads nothing.
template <class T> void SerializeObList(CArchive& ar, std::vector<T*>& list)
{
    if (ar.IsStoring())
    {
        ar << static_cast<std::int32_t>(list.size());
        for (const T* p : list)
            ar.WriteObject(p);
        return;
    }
    std::int32_t nCount;
    ar >> nCount;
    if (nCount <= 0)
        return;
    ar.CheckCount(static_cast<std::uint32_t>(nCount), 2);
    for (std::int32_t i = 0; i < nCount; ++i)
    {
        T* p;
        ar >> p;
        list.push_back(p);
    }
}

// Count (32-bit), then name and element per pair. Loading puts each element into the map under
// its stored name and lets it list the owner in its second neighbour map (ReadElementMapEntry).
void SerializeElementMap(CArchive& ar, CElementMap& map, CGLElement* pOwner);
// One pair of such a map read from a model: the element goes into the owner's map under its
// stored name, and the element lists the owner back (ListBack) once the model is read, or at once
// outside a model's read.
void ReadElementMapEntry(CElementMap& map, const std::string& strName, CGLElement* pElement,
                         CGLElement* pOwner);
// Enters an element into a map under its own name unless it stands there under some key already.
void ListBack(CElementMap& map, CGLElement* pElement);
// Text maps (CTextMap and std::map of texts) are read and written by SerializeTextMap
// (platform/ObList.h).
// How a record counts a list: in the archive's count form, or as a 32-bit signed number.
enum class ECountForm
{
    archive,
    int32,
};
// A list's count in the form given; read, a 32-bit count below zero is damage to the record
// named.
void WriteListCount(CArchive& ar, std::size_t nCount, ECountForm eForm);
std::uint32_t ReadListCount(CArchive& ar, ECountForm eForm, const char* pszRecord);
// Messages a record owns: count, then each message as an object reference. Loading deletes what
// the list held, refuses a count above nMax (or below zero) as damage to the record named, claims
// each message for the list and leaves null references out.
void SerializeMessageList(CArchive& ar, std::vector<CMessage*>& list, std::uint32_t nMax,
                          const char* pszRecord, ECountForm eForm = ECountForm::archive);
// Reads a list of messages that only carry a number each (the integer parameter pszParam) into
// values, as SerializeMessageList reads it; the messages themselves are dropped.
void ReadMessageValues(CArchive& ar, std::vector<int>& values, std::uint32_t nMax,
                       const char* pszRecord, const char* pszParam);
// Count (32-bit), then the values. Loading sets the array's size to the count.
void SerializeUIntArray(CArchive& ar, std::vector<std::uint32_t>& array);

// A path stored relative to the file being written, or to the program's folder for an archive
// without a file (unchanged when it cannot be made relative).
void WritePathToArchive(CArchive& ar, const std::string& strPath);
// A stored path resolved against the program's folder (not the model's). A path that cannot name
// a file (control characters, absurd length) reads as no path.
std::string ReadPathFromArchive(CArchive& ar);
// Whether a text can name a file at all: not absurdly long, no control characters.
bool CanNameFile(const std::string& strPath);
// A file name in a record version from before paths were stored as paths: the plain text, both
// ways; read, a text that cannot name a file is none, as ReadPathFromArchive has it, so that
// what is written back in the path form reads back the same.
void PlainPathField(CArchive& ar, std::string& str);

// ---- Maps and arrays ----

void CopyStringMap(const CTextMap& source, CTextMap& destination);
void CopyMapToOrderedMap(const CElementMap& source, COrderedStringMap& destination);
bool RemoveFromOrderedMap(CGLElement* pElement, COrderedStringMap& map);
// Entries whose element is not living leave the map (each such element is added once to the
// removed list); entries whose key the substitutes have take the substitute under its name.
void RemapOrderedMap(COrderedStringMap& map, const std::vector<CGLElement*>& living,
                     const CElementMap& substitutes, std::vector<CGLElement*>& removed);
void RemapMap(CElementMap& map, const std::vector<CGLElement*>& living,
              const CElementMap& substitutes, std::vector<CGLElement*>& removed);
// 0 looks up (true when found), 1 stores under a non-empty key, 2 removes a non-empty key or
// empties the map for an empty key; other operations do nothing. Only 0 can answer false.
bool AccessNamedTexts(CTextMap& map, int nOperation, const std::string& strKey,
                      std::string& strValue);
std::string JoinMapKeys(const CTextMap& map);  // "k1;k2;"
std::string JoinMapKeys5(const CTextMap& map); // "," after every fifth key and at the end
void MergeMissingEntries(const CTextMap& source, CTextMap& destination);
// Non-empty key: removes the entry and deletes its object (false when absent). Empty key: deletes
// every object and empties the map (true).
bool RemoveMapEntry(CObjectMap& map, const std::string& strKey);
// Copies the texts index by index; a missing destination is created and a shorter one grows, so
// no text is written past its end. Returns the destination held before the call (null when none).
std::vector<std::string>* CopyStringArray(const std::vector<std::string>& source,
                                          std::vector<std::string>*& pDestination);
// Creates a record of the named class and reads it in place (no object header); the object is
// deleted again when its record is refused.
CObject* ReadRecordInPlace(CArchive& ar, const char* pszClass);
