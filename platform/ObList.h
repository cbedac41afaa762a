#pragma once

#include "platform/Object.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// The container classes that model files store under their own class names, each with its own
// record. None of them owns the objects it holds: the objects belong to whoever filled it (for
// a model, the document).

// An object list: count, then one object reference per entry.
class CObList : public CObject
{
    DECLARE_SERIAL(CObList)
public:
    CObList() = default;
    CObList(const CObList&) = delete;
    CObList& operator=(const CObList&) = delete;

    void Serialize(CArchive& ar) override;

    std::size_t GetCount() const { return m_aObjects.size(); }
    bool IsEmpty() const { return m_aObjects.empty(); }
    CObject* GetAt(std::size_t nIndex) const { return m_aObjects[nIndex]; }
    CObject* GetHead() const { return m_aObjects.empty() ? nullptr : m_aObjects.front(); }
    void AddTail(CObject* pObject) { m_aObjects.push_back(pObject); }
    void AddHead(CObject* pObject) { m_aObjects.insert(m_aObjects.begin(), pObject); }
    void RemoveAt(std::size_t nIndex)
    {
        m_aObjects.erase(m_aObjects.begin() + static_cast<std::ptrdiff_t>(nIndex));
    }
    bool RemoveFirst(const CObject* pObject); // removes its first occurrence; false when absent
    void RemoveAll() { m_aObjects.clear(); }

    std::vector<CObject*>::const_iterator begin() const { return m_aObjects.begin(); }
    std::vector<CObject*>::const_iterator end() const { return m_aObjects.end(); }

    std::vector<CObject*> m_aObjects;
};

// Deletes every non-null object of the list in list order, then empties the list.
void DeleteObListObjects(CObList& list);

// An object array: count, then one object reference per slot (a slot may be null).
class CObArray : public CObject
{
    DECLARE_SERIAL(CObArray)
public:
    void Serialize(CArchive& ar) override;

    std::vector<CObject*> m_aObjects;
};

// A double-word array: count, then the 4-byte values.
class CDWordArray : public CObject
{
    DECLARE_SERIAL(CDWordArray)
public:
    void Serialize(CArchive& ar) override;

    std::vector<std::uint32_t> m_aValues;
};

// A word array: count, then the 2-byte values.
class CWordArray : public CObject
{
    DECLARE_SERIAL(CWordArray)
public:
    void Serialize(CArchive& ar) override;

    std::vector<std::uint16_t> m_aValues;
};

// A string list: count, then the texts.
class CStringList : public CObject
{
    DECLARE_SERIAL(CStringList)
public:
    void Serialize(CArchive& ar) override;

    std::vector<std::string> m_aTexts;
};

// A string array: count, then the texts (the same record as a string list, its own class name).
class CStringArray : public CObject
{
    DECLARE_SERIAL(CStringArray)
public:
    void Serialize(CArchive& ar) override;

    std::vector<std::string> m_aTexts;
};

// A map from text keys to values that iterates in insertion order (so written files repeat
// exactly). Setting an existing key replaces its value in place.
template <class TValue> class CInsertionOrderedMap
{
public:
    using Entry = std::pair<std::string, TValue>;

    CInsertionOrderedMap() = default;
    CInsertionOrderedMap(const CInsertionOrderedMap& other)
        : m_aEntries(other.m_aEntries),
          m_pIndex(other.m_pIndex ? std::make_unique<CIndex>(*other.m_pIndex) : nullptr)
    {
    }
    CInsertionOrderedMap(CInsertionOrderedMap&&) noexcept = default;
    CInsertionOrderedMap& operator=(const CInsertionOrderedMap& other)
    {
        if (this != &other)
        {
            CInsertionOrderedMap copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    CInsertionOrderedMap& operator=(CInsertionOrderedMap&&) noexcept = default;
    ~CInsertionOrderedMap() = default;

    std::size_t GetCount() const { return m_aEntries.size(); }
    bool IsEmpty() const { return m_aEntries.empty(); }

    // The value of a key, or null.
    const TValue* Find(std::string_view strKey) const
    {
        if (!m_pIndex)
            return nullptr;
        const auto it = m_pIndex->find(std::string(strKey));
        return it == m_pIndex->end() ? nullptr : &m_aEntries[it->second].second;
    }
    void SetAt(const std::string& strKey, TValue value)
    {
        if (!m_pIndex)
            m_pIndex = std::make_unique<CIndex>();
        // try_emplace: an existing key makes no node (setting a key again allocates nothing).
        const auto [it, bNew] = m_pIndex->try_emplace(strKey, m_aEntries.size());
        if (bNew)
            m_aEntries.emplace_back(strKey, std::move(value));
        else
            m_aEntries[it->second].second = std::move(value);
    }
    bool RemoveKey(std::string_view strKey)
    {
        if (!m_pIndex)
            return false;
        const auto it = m_pIndex->find(std::string(strKey));
        if (it == m_pIndex->end())
            return false;
        const std::size_t nAt = it->second;
        m_pIndex->erase(it);
        m_aEntries.erase(m_aEntries.begin() + static_cast<std::ptrdiff_t>(nAt));
        for (auto& [strOther, nIndex] : *m_pIndex)
        {
            if (nIndex > nAt)
                --nIndex;
        }
        return true;
    }
    void RemoveAll()
    {
        m_aEntries.clear();
        m_pIndex.reset();
    }

    // Entries in insertion order.
    auto begin() const { return m_aEntries.begin(); }
    auto end() const { return m_aEntries.end(); }

private:
    using CIndex = std::unordered_map<std::string, std::size_t>; // key -> position in m_aEntries
    std::vector<Entry> m_aEntries;
    // Made with the first key: every element and load holds maps that mostly stay empty, and
    // an empty index made and destroyed for each of them cleared its buckets both times.
    std::unique_ptr<CIndex> m_pIndex;
};

// A map from text to text: count, then key and value texts per entry.
class CMapStringToString : public CObject, public CInsertionOrderedMap<std::string>
{
    DECLARE_SERIAL(CMapStringToString)
public:
    void Serialize(CArchive& ar) override;
};

// The text-map record: count, then key and value texts per entry, in the map's order. Loading
// empties the map first, so a record read into a map that already holds entries keeps none of
// them.
void SerializeTextMap(CArchive& ar, CInsertionOrderedMap<std::string>& map);
void SerializeTextMap(CArchive& ar, std::map<std::string, std::string>& map);

// A map from text to object: count, then the key text and an object reference per entry.
class CMapStringToOb : public CObject, public CInsertionOrderedMap<CObject*>
{
    DECLARE_SERIAL(CMapStringToOb)
public:
    void Serialize(CArchive& ar) override;
};

// Trees of containers that a record owns as a whole (maps of arrays of maps ...): claims every
// object of the tree for its owner while loading, and deletes every object of the tree once.
// Only the platform containers are walked into; cycles are followed once.
void ClaimObjectTree(CArchive& ar, const CObject* pRoot);
void ReleaseObjectTree(CArchive& ar, const CObject* pRoot); // hands a claimed tree back
void DeleteObjectTree(CObject* pRoot);

// A list that owns its objects, in the object-list record. Loading appends, refuses objects not
// of pRequired (null: any class) and claims each object before it joins the list, so a damaged
// file cannot hand one object to two owners.
void SerializeOwnedObList(CArchive& ar, CObList& list, const CRuntimeClass* pRequired = nullptr);
// A map whose values its owner owns, each a tree of containers or a record: claimed on loading.
// A key that repeats keeps its last value; the one it replaces goes back to the archive.
void SerializeOwnedMap(CArchive& ar, CMapStringToOb& map);
// Deletes every value tree of the map once and empties it.
void DeleteMapObjectTrees(CMapStringToOb& map);

// Registers the container classes above.
void RegisterPlatformClasses(CRuntimeRegistry& reg);
