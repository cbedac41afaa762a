#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A small name-keyed table with exact, case-sensitive keys. Look-up is a linear scan (messages
// hold a handful of entries). Iteration follows the order of the string maps of the stored
// model format: 17 hash buckets (h = h * 33 + signed byte), and within a bucket the entry
// entered last comes first. Texts and records built by walking the table therefore come out
// in the same order as in models and peers that use that format.
template <class T> class CMessageTable
{
public:
    struct Entry
    {
        std::string strName;
        unsigned nBucket;
        T value;
    };

    static unsigned BucketOf(std::string_view strName)
    {
        unsigned h = 0;
        for (char c : strName)
            h = (h << 5) + h + static_cast<unsigned>(static_cast<int>(static_cast<signed char>(c)));
        return h % 17u;
    }

    std::size_t GetCount() const { return m_aEntries.size(); }
    bool IsEmpty() const { return m_aEntries.empty(); }

    // Index of the entry, or npos.
    std::size_t IndexOf(std::string_view strName) const
    {
        for (std::size_t i = 0; i < m_aEntries.size(); ++i)
            if (m_aEntries[i].strName == strName)
                return i;
        return npos;
    }
    T* Find(std::string_view strName)
    {
        const std::size_t i = IndexOf(strName);
        return i == npos ? nullptr : &m_aEntries[i].value;
    }
    const T* Find(std::string_view strName) const
    {
        const std::size_t i = IndexOf(strName);
        return i == npos ? nullptr : &m_aEntries[i].value;
    }

    // Enters a name that is not in the table yet: at the head of its bucket, or at its tail
    // while a table written in its own order is read back (so a round trip keeps the order).
    T& Insert(std::string_view strName, T value)
    {
        const unsigned nBucket = BucketOf(strName);
        std::size_t i = 0;
        while (i < m_aEntries.size() && (m_aEntries[i].nBucket < nBucket ||
                                         (m_bReading && m_aEntries[i].nBucket == nBucket)))
            ++i;
        auto it = m_aEntries.insert(m_aEntries.begin() + static_cast<std::ptrdiff_t>(i),
                                    Entry{std::string(strName), nBucket, std::move(value)});
        return it->value;
    }

    // Removes the entry at index i and hands back its value.
    T TakeAt(std::size_t i)
    {
        T value = std::move(m_aEntries[i].value);
        m_aEntries.erase(m_aEntries.begin() + static_cast<std::ptrdiff_t>(i));
        return value;
    }

    void Clear() { m_aEntries.clear(); }
    void SetReading(bool bReading) { m_bReading = bReading; }

    Entry& At(std::size_t i) { return m_aEntries[i]; }
    const Entry& At(std::size_t i) const { return m_aEntries[i]; }

    typename std::vector<Entry>::iterator begin() { return m_aEntries.begin(); }
    typename std::vector<Entry>::iterator end() { return m_aEntries.end(); }
    typename std::vector<Entry>::const_iterator begin() const { return m_aEntries.begin(); }
    typename std::vector<Entry>::const_iterator end() const { return m_aEntries.end(); }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

private:
    std::vector<Entry> m_aEntries;
    bool m_bReading = false;
};
