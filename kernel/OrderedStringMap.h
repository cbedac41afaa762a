#pragma once

#include "platform/Object.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CArchive;
class CGLElement;

// A map from names to elements (exact, case-sensitive) that also keeps the elements in the
// order they were entered; stored in that order. It does not own the elements.
class COrderedStringMap : public CObject
{
public:
    COrderedStringMap();
    void Init();
    // Stores each element of the order under its own current name: owners key elements by
    // their names (and enter every element again under its new name on a rename), so the name
    // is the key.
    void Serialize(CArchive& ar) override;

    // An old value of the name leaves the order; the new one goes to its end. Answers the
    // new position in the order (0-based).
    std::size_t SetAt(std::string_view strName, CGLElement* pElement);
    void SetAtMapOnly(std::string_view strName, CGLElement* pElement);
    bool RemoveKey(std::string_view strName);
    // Takes the element out under every key and from the order; true when it was there.
    bool RemoveElement(const CGLElement* pElement);
    bool Lookup(std::string_view strName, CGLElement*& pElement) const;
    CGLElement* Lookup(std::string_view strName) const;
    void RemoveAll();

    // The order: read-only iteration from the head.
    std::size_t GetCount() const { return m_Order.size(); }
    const std::vector<CGLElement*>& GetOrder() const { return m_Order; }
    std::vector<CGLElement*>::const_iterator begin() const { return m_Order.begin(); }
    std::vector<CGLElement*>::const_iterator end() const { return m_Order.end(); }
    std::size_t GetMapCount() const { return m_Map.size(); }
    // The first element the map part yields (by name), which need not be the first entered;
    // null when the map is empty.
    CGLElement* GetFirstMapped() const { return m_Map.empty() ? nullptr : m_Map.begin()->second; }

private:
    void RemoveFromOrder(const CGLElement* pElement);

    std::map<std::string, CGLElement*, std::less<>> m_Map;
    std::vector<CGLElement*> m_Order;
    int m_nVersion = 1;
};
