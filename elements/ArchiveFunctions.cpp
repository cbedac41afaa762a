#include "elements/ArchiveFunctions.h"

#include "elements/ElementRegistryServices.h"
#include "elements/GLElement.h"
#include "kernel/Message.h"
#include "kernel/OrderedStringMap.h"
#include "kernel/PathFunctions.h"
#include "platform/Paths.h"

#include <algorithm>

#include "platform/Safeguards.h"

namespace
{
// Longer than any path a file system takes: such a text is damage, not a path.
constexpr std::size_t MAX_PATH_TEXT = 4096;

bool Contains(const std::vector<CGLElement*>& list, const CGLElement* p)
{
    return std::find(list.begin(), list.end(), p) != list.end();
}

void AddOnce(std::vector<CGLElement*>& list, CGLElement* p)
{
    if (!Contains(list, p))
        list.push_back(p);
}

} // namespace

void ThrowDamagedRecord(const char* pszRecord, const std::string& strWhat, int nCause)
{
    throw CArchiveException(nCause, std::string(pszRecord) + ": " + strWhat);
}

void WriteListCount(CArchive& ar, std::size_t nCount, ECountForm eForm)
{
    if (eForm == ECountForm::int32)
        ar << static_cast<std::int32_t>(nCount);
    else
        ar.WriteCount(static_cast<std::uint32_t>(nCount));
}

std::uint32_t ReadListCount(CArchive& ar, ECountForm eForm, const char* pszRecord)
{
    if (eForm != ECountForm::int32)
        return ar.ReadCount();
    std::int32_t n = 0;
    ar >> n;
    if (n < 0)
        ThrowDamagedRecord(pszRecord, "count " + std::to_string(n));
    return static_cast<std::uint32_t>(n);
}

void SerializeMessageList(CArchive& ar, std::vector<CMessage*>& list, std::uint32_t nMax,
                          const char* pszRecord, ECountForm eForm)
{
    if (ar.IsStoring())
    {
        WriteListCount(ar, list.size(), eForm);
        for (const CMessage* p : list)
            ar.WriteObject(p);
        return;
    }
    for (CMessage* p : list)
        delete p;
    list.clear();
    const std::uint32_t nCount = ReadListCount(ar, eForm, pszRecord);
    if (nCount > nMax)
        ThrowDamagedRecord(pszRecord, "message count " + std::to_string(nCount));
    ar.CheckCount(nCount, 2);
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        auto* p = static_cast<CMessage*>(ar.ReadObject(RUNTIME_CLASS(CMessage)));
        ar.ClaimOwnership(p);
        if (p != nullptr)
            list.push_back(p);
    }
}

void ReadMessageValues(CArchive& ar, std::vector<int>& values, std::uint32_t nMax,
                       const char* pszRecord, const char* pszParam)
{
    // The messages are dropped however the read ends: a list damaged part way leaves those read
    // before the damage to nobody else.
    struct SRead
    {
        CArchive& ar;
        std::vector<CMessage*> list;
        ~SRead()
        {
            for (CMessage* p : list)
            {
                // The conditions the message claimed go with it: none is named again later.
                MessagePos pos = p->GetFirstConditionPosition();
                while (pos)
                {
                    std::string_view strName;
                    CMessageReportCondition* pCondition = nullptr;
                    p->GetNextCondition(pos, strName, pCondition);
                    ar.ForgetLoadedObject(pCondition);
                }
                ar.ForgetLoadedObject(p);
                delete p;
            }
        }
    } read{ar, {}};
    SerializeMessageList(ar, read.list, nMax, pszRecord);
    values.clear();
    for (const CMessage* p : read.list)
        values.push_back(p->GetIntParam(pszParam));
}

void SerializeElementMap(CArchive& ar, CElementMap& map, CGLElement* pOwner)
{
    if (ar.IsStoring())
    {
        ar << static_cast<std::int32_t>(map.size());
        for (const auto& [strName, pElement] : map)
        {
            ar << strName;
            ar.WriteObject(pElement);
        }
        return;
    }
    std::int32_t nCount;
    ar >> nCount;
    if (nCount <= 0)
        return;
    ar.CheckCount(static_cast<std::uint32_t>(nCount), 3);
    for (std::int32_t i = 0; i < nCount; ++i)
    {
        std::string strName;
        CGLElement* pElement;
        ar >> strName >> pElement;
        ReadElementMapEntry(map, strName, pElement, pOwner);
    }
}

void ReadElementMapEntry(CElementMap& map, const std::string& strName, CGLElement* pElement,
                         CGLElement* pOwner)
{
    map[strName] = pElement;
    if (pElement == nullptr || pOwner == nullptr)
        return;
    // The owner is listed back once the whole model is read: by then every element map holds
    // what its own record gives, whichever record the read met first, so a damaged model whose
    // two sides list each other under different names reads back the same after a save.
    CElementRegistryServices* pRegistry = RegistryOf(pOwner);
    if (pRegistry == nullptr || !pRegistry->ListBackAfterRead(pElement, pOwner))
        ListBack(pElement->NeighbourMap2(), pOwner);
}

// An element goes under its own name only where it stands under no key yet. A name holding
// another element under a name not its own goes to the element it names, and the element left
// without it moves to its own name; an element under its own name is never moved, so the moves
// end, and one whose name holds another element of that name (a damaged model can give two
// elements one name) is left out.
void ListBack(CElementMap& map, CGLElement* pElement)
{
    const auto listed = [&map](const CGLElement* p)
    {
        return std::any_of(map.begin(), map.end(),
                           [p](const auto& entry) { return entry.second == p; });
    };
    if (pElement == nullptr || listed(pElement))
        return;
    for (std::size_t nMoves = 0; nMoves <= map.size(); ++nMoves)
    {
        const auto [it, bNew] = map.try_emplace(pElement->m_strName, pElement);
        if (bNew)
            return;
        CGLElement* pHeld = it->second;
        if (pHeld != nullptr && pHeld->m_strName == it->first)
            return;
        it->second = pElement;
        if (pHeld == nullptr || listed(pHeld))
            return;
        pElement = pHeld;
    }
}

void SerializeUIntArray(CArchive& ar, std::vector<std::uint32_t>& array)
{
    if (ar.IsStoring())
    {
        ar << static_cast<std::uint32_t>(array.size());
        for (std::uint32_t n : array)
            ar << n;
        return;
    }
    std::uint32_t nCount;
    ar >> nCount;
    ar.CheckCount(nCount, 4);
    array.resize(nCount);
    for (std::uint32_t& n : array)
        ar >> n;
}

void WritePathToArchive(CArchive& ar, const std::string& strPath)
{
    std::string str = strPath;
    // An archive without a file (a model kept in memory) takes the program's folder, against
    // which the path is read back: a model saved and read again keeps its bytes.
    const std::string strBase =
        ar.GetFilePath().empty() ? qpath::GetProgramFolder() + "/" : ar.GetFilePath();
    if (!str.empty())
        MakeRelativePath(str, strBase); // unchanged when no relative form exists
    ar << str;
}

bool CanNameFile(const std::string& strPath)
{
    return strPath.size() <= MAX_PATH_TEXT &&
           std::none_of(strPath.begin(), strPath.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

std::string ReadPathFromArchive(CArchive& ar)
{
    std::string str;
    ar >> str;
    if (str.empty())
        return str;
    // The path is only ever opened as a file: a text that cannot be one is dropped here.
    if (!CanNameFile(str))
        return std::string();
    std::string strProgram = str;
    MakeAbsolutePath(strProgram, qpath::GetProgramFolder() + "/");
    // Written relative to the model's file, a path is read back against the model's folder:
    // read against the program's folder alone, a model kept anywhere else lost the files beside
    // it when it was opened again. A file found only against the program's folder is taken, as
    // models may rely on that.
    if (ar.GetFilePath().empty())
        return strProgram;
    MakeAbsolutePath(str, ar.GetFilePath());
    if (str != strProgram && qpath::FindFileNoCase(str).empty() &&
        !qpath::FindFileNoCase(strProgram).empty())
        return strProgram;
    return str;
}

void PlainPathField(CArchive& ar, std::string& str)
{
    ar.Field(str);
    if (ar.IsLoading() && !CanNameFile(str))
        str.clear();
}

void CopyStringMap(const CTextMap& source, CTextMap& destination)
{
    destination.RemoveAll();
    for (const auto& [strKey, strValue] : source)
        destination.SetAt(strKey, strValue);
}

void CopyMapToOrderedMap(const CElementMap& source, COrderedStringMap& destination)
{
    destination.RemoveAll();
    for (const auto& [strKey, pElement] : source)
        destination.SetAt(strKey, pElement);
}

bool RemoveFromOrderedMap(CGLElement* pElement, COrderedStringMap& map)
{
    if (pElement == nullptr)
        return false;
    bool bRemoved = false;
    if (map.Lookup(pElement->m_strName) != nullptr)
        bRemoved = map.RemoveKey(pElement->m_strName);
    // It may also stand under another key (a damaged model names it so): a deleted element
    // must leave the map wherever it is.
    return map.RemoveElement(pElement) || bRemoved;
}

void RemapOrderedMap(COrderedStringMap& map, const std::vector<CGLElement*>& living,
                     const CElementMap& substitutes, std::vector<CGLElement*>& removed)
{
    const std::vector<CGLElement*> aOrder = map.GetOrder();
    for (CGLElement* p : aOrder)
    {
        if (p == nullptr)
            continue;
        const std::string strKey = p->m_strName;
        if (!Contains(living, p))
        {
            // Wherever it stands: an element renamed since it was entered is still under its old
            // key, and nothing may point at it once it is gone.
            map.RemoveElement(p);
            AddOnce(removed, p);
            continue;
        }
        const auto it = substitutes.find(strKey);
        if (it != substitutes.end() && it->second != nullptr)
        {
            map.RemoveKey(strKey);
            map.SetAt(it->second->m_strName, it->second);
        }
    }
}

void RemapMap(CElementMap& map, const std::vector<CGLElement*>& living,
              const CElementMap& substitutes, std::vector<CGLElement*>& removed)
{
    std::vector<CGLElement*> replaced;
    for (auto it = map.begin(); it != map.end();)
    {
        CGLElement* p = it->second;
        if (p != nullptr && !Contains(living, p))
        {
            AddOnce(removed, p);
            it = map.erase(it);
            continue;
        }
        const auto sub = substitutes.find(it->first);
        if (sub == substitutes.end() || sub->second == nullptr)
        {
            ++it;
            continue;
        }
        replaced.push_back(sub->second);
        it = map.erase(it);
    }
    // Entered after the walk: a substitute's name may be a key the walk has not met yet.
    for (CGLElement* p : replaced)
        map[p->m_strName] = p;
}

bool AccessNamedTexts(CTextMap& map, int nOperation, const std::string& strKey,
                      std::string& strValue)
{
    switch (nOperation)
    {
    case 0:
        if (const std::string* p = map.Find(strKey))
        {
            strValue = *p;
            return true;
        }
        return false;
    case 1:
        if (!strKey.empty())
            map.SetAt(strKey, strValue);
        return true;
    case 2:
        if (strKey.empty())
            map.RemoveAll();
        else
            map.RemoveKey(strKey);
        return true;
    default:
        return true;
    }
}

std::string JoinMapKeys(const CTextMap& map)
{
    std::string str;
    for (const auto& [strKey, strValue] : map)
        str += strKey + ";";
    return str;
}

std::string JoinMapKeys5(const CTextMap& map)
{
    std::string str;
    int n = 0;
    for (const auto& [strKey, strValue] : map)
    {
        str += strKey + ";";
        if (++n % 5 == 0)
            str += ",";
    }
    if (str.empty() || str.back() != ',')
        str += ",";
    return str;
}

void MergeMissingEntries(const CTextMap& source, CTextMap& destination)
{
    for (const auto& [strKey, strValue] : source)
    {
        if (destination.Find(strKey) == nullptr)
            destination.SetAt(strKey, strValue);
    }
}

bool RemoveMapEntry(CObjectMap& map, const std::string& strKey)
{
    if (strKey.empty())
    {
        std::vector<CObject*> aObjects;
        for (const auto& [strName, pObject] : map)
            aObjects.push_back(pObject);
        map.RemoveAll();
        for (CObject* p : aObjects)
            delete p;
        return true;
    }
    CObject* const* pp = map.Find(strKey);
    if (pp == nullptr)
        return false;
    CObject* pObject = *pp;
    map.RemoveKey(strKey);
    delete pObject;
    return true;
}

std::vector<std::string>* CopyStringArray(const std::vector<std::string>& source,
                                          std::vector<std::string>*& pDestination)
{
    std::vector<std::string>* pBefore = pDestination;
    if (pDestination == nullptr)
        pDestination = new std::vector<std::string>(source.size());
    if (pDestination->size() < source.size())
        pDestination->resize(source.size());
    std::copy(source.begin(), source.end(), pDestination->begin());
    return pBefore;
}

CObject* ReadRecordInPlace(CArchive& ar, const char* pszClass)
{
    const CRuntimeClass* pClass = CRuntimeRegistry::Global().Find(pszClass);
    if (pClass == nullptr || pClass->m_pfnCreateObject == nullptr)
        throw CArchiveException(CArchiveException::badClass,
                                std::string("Unknown record class ") + pszClass);
    CObject* p = pClass->CreateObject();
    try
    {
        p->Serialize(ar);
    }
    catch (...)
    {
        delete p;
        throw;
    }
    return p;
}
