#pragma once

#include "platform/Object.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

class CGLElement;
class CMessageParam;
class CGLElementParamProperty;
class CGLElementParamPropertyGroup;
class CGLElementParamPropertyGroupArray;

// Values of an element by name. A property object describes one value: its name, its type and
// the element operations that read and write it. It holds no value of its own; every operation
// is given the element, so one object serves every element of a class. Property objects are
// never written to an archive.

// ---- Bound accessors ----
// A getter or setter is a member operation of the element class that registers the property
// (or of CGLElement); virtual operations are called through the element's virtual interface.
// An empty accessor means the value cannot be read or written. An element of another class
// than the bound one reads as the neutral value and ignores writes.
template <class V> using CElementGetter = std::function<V(CGLElement&)>;
template <class V> using CElementSetter = std::function<void(CGLElement&, V)>;
template <class V> using CElementItemGetter = std::function<V(CGLElement&, int)>;
template <class V> using CElementItemSetter = std::function<void(CGLElement&, int, V)>;

namespace PropertyBinding
{
template <class T, class E = CGLElement> T* As(E& element)
{
    if constexpr (std::is_same_v<T, E>)
        return &element;
    else
    {
        // Rules read properties every sub-step: an element of exactly the bound class (the
        // common case) is converted without the search of a dynamic cast.
        if (typeid(element) == typeid(T))
            return static_cast<T*>(&element);
        return dynamic_cast<T*>(&element);
    }
}

template <class V> CElementGetter<V> Getter(std::nullptr_t)
{
    return {};
}
template <class V, class T, class R> CElementGetter<V> Getter(R (T::*pfn)())
{
    if (!pfn)
        return {};
    return [pfn](CGLElement& e) -> V
    {
        T* p = As<T>(e);
        return p ? static_cast<V>((p->*pfn)()) : V{};
    };
}
template <class V, class T, class R> CElementGetter<V> Getter(R (T::*pfn)() const)
{
    if (!pfn)
        return {};
    return [pfn](CGLElement& e) -> V
    {
        T* p = As<T>(e);
        return p ? static_cast<V>((p->*pfn)()) : V{};
    };
}

template <class V> CElementSetter<V> Setter(std::nullptr_t)
{
    return {};
}
template <class V, class T, class R, class A> CElementSetter<V> Setter(R (T::*pfn)(A))
{
    if (!pfn)
        return {};
    return [pfn](CGLElement& e, V v)
    {
        if (T* p = As<T>(e))
            (p->*pfn)(static_cast<A>(v));
    };
}

// An operation of B, a base of the element class T beside its element base, bound as one of T:
// the element is found as a T, as T's own operations find it, and the operation is called on its
// B. (Converted to a pointer to an operation of T, it would be called on a T at the address of
// its B, which is not where a T may stand.)
template <class T, class B, class F> struct SSideBaseOperation
{
    F B::*pfn;
};
template <class V, class T, class B, class R>
CElementGetter<V> Getter(SSideBaseOperation<T, B, R()> op)
{
    if (!op.pfn)
        return {};
    return [pfn = op.pfn](CGLElement& e) -> V
    {
        T* p = As<T>(e);
        return p ? static_cast<V>((static_cast<B&>(*p).*pfn)()) : V{};
    };
}
template <class V, class T, class B, class R, class A>
CElementSetter<V> Setter(SSideBaseOperation<T, B, R(A)> op)
{
    if (!op.pfn)
        return {};
    return [pfn = op.pfn](CGLElement& e, V v)
    {
        if (T* p = As<T>(e))
            (static_cast<B&>(*p).*pfn)(static_cast<A>(v));
    };
}

template <class V> CElementItemGetter<V> ItemGetter(std::nullptr_t)
{
    return {};
}
template <class V, class T, class R> CElementItemGetter<V> ItemGetter(R (T::*pfn)(int))
{
    if (!pfn)
        return {};
    return [pfn](CGLElement& e, int i) -> V
    {
        T* p = As<T>(e);
        return p ? static_cast<V>((p->*pfn)(i)) : V{};
    };
}
template <class V, class T, class R> CElementItemGetter<V> ItemGetter(R (T::*pfn)(int) const)
{
    if (!pfn)
        return {};
    return [pfn](CGLElement& e, int i) -> V
    {
        T* p = As<T>(e);
        return p ? static_cast<V>((p->*pfn)(i)) : V{};
    };
}

template <class V> CElementItemSetter<V> ItemSetter(std::nullptr_t)
{
    return {};
}
template <class V, class T, class R, class A> CElementItemSetter<V> ItemSetter(R (T::*pfn)(int, A))
{
    if (!pfn)
        return {};
    return [pfn](CGLElement& e, int i, V v)
    {
        if (T* p = As<T>(e))
            (p->*pfn)(i, static_cast<A>(v));
    };
}
} // namespace PropertyBinding

// ---- Property lists ----
// An ordered list that owns its properties. Order is the order of the export, of the
// device-parameter file and of name look-ups (the first property that answers wins).
class CPropertyList
{
public:
    CPropertyList() = default;
    ~CPropertyList();
    CPropertyList(const CPropertyList&) = delete;
    CPropertyList& operator=(const CPropertyList&) = delete;

    int GetCount() const { return static_cast<int>(m_aItems.size()); }
    bool IsEmpty() const { return m_aItems.empty(); }
    CGLElementParamProperty* GetAt(int i) const // null outside the list
    {
        return i >= 0 && i < GetCount() ? m_aItems[static_cast<std::size_t>(i)] : nullptr;
    }
    auto begin() const { return m_aItems.begin(); }
    auto end() const { return m_aItems.end(); }

    int Find(const std::string& strName) const; // index of the first property so named, or -1

    // Low-level edits; the list takes ownership of what it is given.
    void Append(CGLElementParamProperty* pProperty) { m_aItems.push_back(pProperty); }
    void InsertAt(int i, CGLElementParamProperty* pProperty);
    void DeleteAt(int i); // deletes the property and takes it out of the list
    void DeleteAll();

    // Keeps a property that was left out of the list alive until the list goes, so that a
    // caller still holding it (a group it was about to fill) never touches freed memory.
    void Park(CGLElementParamProperty* pProperty);

private:
    std::vector<CGLElementParamProperty*> m_aItems;
    std::vector<std::unique_ptr<CGLElementParamProperty>> m_aParked;
};

// ---- Global names ----
// The names of the common set: present in every class list ("GLOBAL"), as opposed to a class's
// own ("LOCAL") names.
bool IsGlobalPropertyName(const std::string& strName);
const std::vector<std::string>& GetGlobalPropertyNames();

// ---- The property classes ----
class CGLElementParamProperty : public CObject
{
    DECLARE_DYNAMIC(CGLElementParamProperty)
public:
    CGLElementParamProperty() = default;
    ~CGLElementParamProperty() override = default;
    CGLElementParamProperty(const CGLElementParamProperty&) = delete;
    CGLElementParamProperty& operator=(const CGLElementParamProperty&) = delete;

    virtual bool IsPropertyGroup() const { return false; }
    virtual int GetUnitKind() const { return UNIT_NONE; }
    virtual std::string GetName() const = 0;
    // The value as text; nUnit picks the display unit of the property's unit kind, -1 none.
    virtual std::string ToString(CGLElement* pElement, int nUnit) const;
    // When strName is this property's name (an array: one of its item names), stores the value
    // in the parameter and answers true.
    virtual bool GetValueToParam(CGLElement* pElement, const std::string& strName,
                                 CMessageParam& param) const = 0;
    virtual bool SetValueFromParam(CGLElement* pElement, const std::string& strName,
                                   CMessageParam& param) const = 0;
    virtual bool CanSet() const = 0;
    virtual bool CanGet() const = 0;
    // The value as a number, without text, for rules that read and write it every sub-step:
    // integers exactly, booleans as 0 or 1, floats and doubles in model units. False for texts,
    // groups and arrays (their items answer through the array) and without the accessor.
    virtual bool GetNumber(CGLElement* /*pElement*/, double& /*dValue*/) const { return false; }
    // An integer takes the number truncated toward zero and held inside its range (not a
    // number: 0), a boolean 1 for any number but 0.
    virtual bool SetNumber(CGLElement* /*pElement*/, double /*dValue*/) const { return false; }
    // Sets the value from text given in the display unit named strUnit.
    virtual void FromString(CGLElement* pElement, const std::string& strText,
                            const std::string& strUnit) const;

    enum : int
    {
        UNIT_NONE = 0,
        UNIT_SPEED = 1,
        UNIT_LENGTH = 2,
        UNIT_TIME = 3,
    };
};

// A named group of child properties; a child is addressed by its own name.
class CGLElementParamPropertyGroup : public CGLElementParamProperty
{
    DECLARE_DYNAMIC(CGLElementParamPropertyGroup)
public:
    explicit CGLElementParamPropertyGroup(const std::string& strName) : m_strName(strName) {}

    bool IsPropertyGroup() const override { return true; }
    std::string GetName() const override { return m_strName; }
    std::string ToString(CGLElement* pElement, int nUnit) const override;
    bool GetValueToParam(CGLElement* pElement, const std::string& strName,
                         CMessageParam& param) const override;
    bool SetValueFromParam(CGLElement* pElement, const std::string& strName,
                           CMessageParam& param) const override;
    bool CanSet() const override { return false; }
    bool CanGet() const override { return false; }

    CPropertyList& GetChildren() { return m_Children; }
    const CPropertyList& GetChildren() const { return m_Children; }

private:
    std::string m_strName;
    CPropertyList m_Children;
};

// A single value read and written through the bound accessors: the name, the accessors and the
// checks every value property makes. The runtime class stays with each concrete property.
template <class V> class CGLElementParamValueProperty : public CGLElementParamProperty
{
public:
    CGLElementParamValueProperty(const std::string& strName, CElementGetter<V> get,
                                 CElementSetter<V> set)
        : m_strName(strName), m_Get(std::move(get)), m_Set(std::move(set))
    {
    }

    std::string GetName() const override { return m_strName; }
    bool CanSet() const override { return static_cast<bool>(m_Set); }
    bool CanGet() const override { return static_cast<bool>(m_Get); }

protected:
    // Whether a parameter exchange for strName reaches this value's getter or setter.
    bool ReadsParam(CGLElement* pElement, const std::string& strName) const
    {
        return strName == m_strName && m_Get && pElement;
    }
    bool WritesParam(CGLElement* pElement, const std::string& strName) const
    {
        return strName == m_strName && m_Set && pElement;
    }
    bool CanRead(CGLElement* pElement) const { return pElement && m_Get; }
    bool CanWrite(CGLElement* pElement) const { return pElement && m_Set; }
    const std::string& Name() const { return m_strName; }
    V Get(CGLElement* pElement) const { return CanRead(pElement) ? m_Get(*pElement) : V{}; }
    void Set(CGLElement* pElement, V value) const
    {
        if (CanWrite(pElement))
            m_Set(*pElement, value);
    }

private:
    std::string m_strName;
    CElementGetter<V> m_Get;
    CElementSetter<V> m_Set;
};

class CGLElementParamStringProperty : public CGLElementParamValueProperty<std::string>
{
    DECLARE_DYNAMIC(CGLElementParamStringProperty)
public:
    using CSetByValue = CElementSetter<std::string>;
    using CSetByRef = CElementSetter<const std::string&>;

    CGLElementParamStringProperty(const std::string& strName, CElementGetter<std::string> get,
                                  CSetByValue set)
        : CGLElementParamValueProperty(strName, std::move(get), std::move(set))
    {
    }
    CGLElementParamStringProperty(const std::string& strName, CElementGetter<std::string> get,
                                  CSetByRef set)
        : CGLElementParamValueProperty(strName, std::move(get), {}), m_SetByRef(std::move(set))
    {
    }

    std::string ToString(CGLElement* pElement, int nUnit) const override;
    bool GetValueToParam(CGLElement* pElement, const std::string& strName,
                         CMessageParam& param) const override;
    bool SetValueFromParam(CGLElement* pElement, const std::string& strName,
                           CMessageParam& param) const override;
    bool CanSet() const override { return CGLElementParamValueProperty::CanSet() || m_SetByRef; }
    void FromString(CGLElement* pElement, const std::string& strText,
                    const std::string& strUnit) const override;

private:
    // Through the by-value setter (form 1) when there is one, else the by-reference one (form 2).
    void SetText(CGLElement& element, const std::string& strValue) const;

    CSetByRef m_SetByRef; // form 2
};

class CGLElementParamintProperty : public CGLElementParamValueProperty<int>
{
    DECLARE_DYNAMIC(CGLElementParamintProperty)
public:
    using CGLElementParamValueProperty::CGLElementParamValueProperty;

    std::string ToString(CGLElement* pElement, int nUnit) const override;
    bool GetValueToParam(CGLElement* pElement, const std::string& strName,
                         CMessageParam& param) const override;
    bool SetValueFromParam(CGLElement* pElement, const std::string& strName,
                           CMessageParam& param) const override;
    void FromString(CGLElement* pElement, const std::string& strText,
                    const std::string& strUnit) const override;
    bool GetNumber(CGLElement* pElement, double& dValue) const override;
    bool SetNumber(CGLElement* pElement, double dValue) const override;
};

// A layer mask: shown as the eight low bits, read as a base-2 number.
class CGLElementParamLayerProperty : public CGLElementParamintProperty
{
    DECLARE_DYNAMIC(CGLElementParamLayerProperty)
public:
    using CGLElementParamintProperty::CGLElementParamintProperty;
    std::string ToString(CGLElement* pElement, int nUnit) const override;
    void FromString(CGLElement* pElement, const std::string& strText,
                    const std::string& strUnit) const override;
};

// A floor stored from 0 and shown from 1.
class CGLElementParamFloorProperty : public CGLElementParamintProperty
{
    DECLARE_DYNAMIC(CGLElementParamFloorProperty)
public:
    using CGLElementParamintProperty::CGLElementParamintProperty;
    std::string ToString(CGLElement* pElement, int nUnit) const override;
};

class CGLElementParamBoolProperty : public CGLElementParamValueProperty<int>
{
    DECLARE_DYNAMIC(CGLElementParamBoolProperty)
public:
    using CGLElementParamValueProperty::CGLElementParamValueProperty;
    bool GetNumber(CGLElement* pElement, double& dValue) const override;
    bool SetNumber(CGLElement* pElement, double dValue) const override;

    std::string ToString(CGLElement* pElement, int nUnit) const override;
    bool GetValueToParam(CGLElement* pElement, const std::string& strName,
                         CMessageParam& param) const override;
    bool SetValueFromParam(CGLElement* pElement, const std::string& strName,
                           CMessageParam& param) const override;
    void FromString(CGLElement* pElement, const std::string& strText,
                    const std::string& strUnit) const override;
};

class CGLElementParamfloatProperty : public CGLElementParamValueProperty<float>
{
    DECLARE_DYNAMIC(CGLElementParamfloatProperty)
public:
    using CGLElementParamValueProperty::CGLElementParamValueProperty;
    bool GetNumber(CGLElement* pElement, double& dValue) const override;
    bool SetNumber(CGLElement* pElement, double dValue) const override;

    std::string ToString(CGLElement* pElement, int nUnit) const override;
    bool GetValueToParam(CGLElement* pElement, const std::string& strName,
                         CMessageParam& param) const override;
    bool SetValueFromParam(CGLElement* pElement, const std::string& strName,
                           CMessageParam& param) const override;
    void FromString(CGLElement* pElement, const std::string& strText,
                    const std::string& strUnit) const override;

protected:
    // Model unit to display unit and back; the plain float converts nothing.
    virtual double ToDisplay(int /*nUnit*/, double dValue) const { return dValue; }
    virtual double FromDisplay(const std::string& /*strUnit*/, double dValue) const
    {
        return dValue;
    }
    bool HasUnit() const { return GetUnitKind() != UNIT_NONE; }
};

class CGLElementParamLengthProperty : public CGLElementParamfloatProperty
{
    DECLARE_DYNAMIC(CGLElementParamLengthProperty)
public:
    using CGLElementParamfloatProperty::CGLElementParamfloatProperty;
    int GetUnitKind() const override { return UNIT_LENGTH; }

protected:
    double ToDisplay(int nUnit, double dValue) const override;
    double FromDisplay(const std::string& strUnit, double dValue) const override;
};

class CGLElementParamSpeedProperty : public CGLElementParamfloatProperty
{
    DECLARE_DYNAMIC(CGLElementParamSpeedProperty)
public:
    using CGLElementParamfloatProperty::CGLElementParamfloatProperty;
    int GetUnitKind() const override { return UNIT_SPEED; }

protected:
    double ToDisplay(int nUnit, double dValue) const override;
    double FromDisplay(const std::string& strUnit, double dValue) const override;
};

class CGLElementParamTimeProperty : public CGLElementParamfloatProperty
{
    DECLARE_DYNAMIC(CGLElementParamTimeProperty)
public:
    using CGLElementParamfloatProperty::CGLElementParamfloatProperty;
    int GetUnitKind() const override { return UNIT_TIME; }

protected:
    double ToDisplay(int nUnit, double dValue) const override;
    double FromDisplay(const std::string& strUnit, double dValue) const override;
};

// Behaves exactly as a float; only its runtime class tells it apart.
class CGLElementParamScaleProperty : public CGLElementParamfloatProperty
{
    DECLARE_DYNAMIC(CGLElementParamScaleProperty)
public:
    using CGLElementParamfloatProperty::CGLElementParamfloatProperty;
};

class CGLElementParamDoubleProperty : public CGLElementParamValueProperty<double>
{
    DECLARE_DYNAMIC(CGLElementParamDoubleProperty)
public:
    using CGLElementParamValueProperty::CGLElementParamValueProperty;
    bool GetNumber(CGLElement* pElement, double& dValue) const override;
    bool SetNumber(CGLElement* pElement, double dValue) const override;

    std::string ToString(CGLElement* pElement, int nUnit) const override;
    bool GetValueToParam(CGLElement* pElement, const std::string& strName,
                         CMessageParam& param) const override;
    bool SetValueFromParam(CGLElement* pElement, const std::string& strName,
                           CMessageParam& param) const override;
    void FromString(CGLElement* pElement, const std::string& strText,
                    const std::string& strUnit) const override;
};

// An array of values whose items are named by the array's name and a number from 1
// ("Counter1", "Counter2", ...). Every item accessor checks the index against the count: a read
// outside answers the neutral value (and the parameter exchange answers false), a write outside
// is ignored.
class CGLElementParamPropertyArray : public CGLElementParamProperty
{
    DECLARE_DYNAMIC(CGLElementParamPropertyArray)
public:
    CGLElementParamPropertyArray(const std::string& strName, CElementGetter<int> getCount)
        : m_strName(strName), m_GetCount(std::move(getCount))
    {
    }

    std::string GetName() const override { return m_strName; }
    std::string ToString(CGLElement* pElement, int nUnit) const override;
    bool GetValueToParam(CGLElement* pElement, const std::string& strName,
                         CMessageParam& param) const override;
    bool SetValueFromParam(CGLElement* pElement, const std::string& strName,
                           CMessageParam& param) const override;

    virtual int GetCount(CGLElement* pElement) const;
    virtual std::string GetItemName(int nIndex) const;
    virtual std::string ItemToString(CGLElement* pElement, int nIndex) const = 0;
    virtual bool GetItemToParam(CGLElement* pElement, int nIndex, const std::string& strName,
                                CMessageParam& param) const = 0;
    virtual bool SetItemFromParam(CGLElement* pElement, int nIndex, const std::string& strName,
                                  CMessageParam& param) const = 0;
    // An item as a number, as GetNumber and SetNumber of a single value; false for text items,
    // an index outside the array and without the accessor.
    virtual bool GetItemNumber(CGLElement* /*pElement*/, int /*nIndex*/, double& /*dValue*/) const
    {
        return false;
    }
    virtual bool SetItemNumber(CGLElement* /*pElement*/, int /*nIndex*/, double /*dValue*/) const
    {
        return false;
    }
    // Whether the items answer as numbers.
    virtual bool HasNumberItems() const { return false; }

protected:
    // An item name past the count (Counter5 of three counters) reaches no accessor: the bound
    // operations index the element's own arrays and would read or write beyond them.
    bool IsItem(CGLElement* pElement, int nIndex) const
    {
        return pElement && nIndex >= 0 && nIndex < GetCount(pElement);
    }

private:
    std::string m_strName;
    CElementGetter<int> m_GetCount;
};

// The item index named by strName for the array strBase: -1 when strName does not start with
// strBase; otherwise the number after it minus one, at least 0 ("Counter3" gives 2, "Counter"
// and "Counterx" give 0). The index is not checked against the count here.
int ParseItemIndex(const std::string& strBase, const std::string& strName);

// A number as an integer value: truncated toward zero and held inside the 32-bit range; not a
// number gives 0.
int NumberToInt(double dValue);

template <class V> class CGLElementParamTypedArray : public CGLElementParamPropertyArray
{
public:
    CGLElementParamTypedArray(const std::string& strName, CElementGetter<int> getCount,
                              CElementItemGetter<V> getItem, CElementItemSetter<V> setItem)
        : CGLElementParamPropertyArray(strName, std::move(getCount)), m_GetItem(std::move(getItem)),
          m_SetItem(std::move(setItem))
    {
    }

    bool CanSet() const override { return static_cast<bool>(m_SetItem); }
    bool CanGet() const override { return static_cast<bool>(m_GetItem); }

protected:
    V GetItem(CGLElement* pElement, int nIndex) const
    {
        return m_GetItem && IsItem(pElement, nIndex) ? m_GetItem(*pElement, nIndex) : V{};
    }
    bool SetItem(CGLElement* pElement, int nIndex, V value) const
    {
        if (!m_SetItem || !IsItem(pElement, nIndex))
            return false;
        m_SetItem(*pElement, nIndex, value);
        return true;
    }
    bool CanReadItem(CGLElement* pElement, int nIndex) const
    {
        return m_GetItem && IsItem(pElement, nIndex);
    }

private:
    CElementItemGetter<V> m_GetItem;
    CElementItemSetter<V> m_SetItem;
};

class CGLElementParamStringArrayProperty : public CGLElementParamTypedArray<std::string>
{
    DECLARE_DYNAMIC(CGLElementParamStringArrayProperty)
public:
    using CGLElementParamTypedArray::CGLElementParamTypedArray;
    std::string ItemToString(CGLElement* pElement, int nIndex) const override;
    bool GetItemToParam(CGLElement* pElement, int nIndex, const std::string& strName,
                        CMessageParam& param) const override;
    bool SetItemFromParam(CGLElement* pElement, int nIndex, const std::string& strName,
                          CMessageParam& param) const override;
};

class CGLElementParamintArrayProperty : public CGLElementParamTypedArray<int>
{
    DECLARE_DYNAMIC(CGLElementParamintArrayProperty)
public:
    using CGLElementParamTypedArray::CGLElementParamTypedArray;
    std::string ItemToString(CGLElement* pElement, int nIndex) const override;
    bool GetItemToParam(CGLElement* pElement, int nIndex, const std::string& strName,
                        CMessageParam& param) const override;
    bool SetItemFromParam(CGLElement* pElement, int nIndex, const std::string& strName,
                          CMessageParam& param) const override;
    bool GetItemNumber(CGLElement* pElement, int nIndex, double& dValue) const override;
    bool SetItemNumber(CGLElement* pElement, int nIndex, double dValue) const override;
    bool HasNumberItems() const override { return true; }
};

class CGLElementParamBoolArrayProperty : public CGLElementParamTypedArray<int>
{
    DECLARE_DYNAMIC(CGLElementParamBoolArrayProperty)
public:
    using CGLElementParamTypedArray::CGLElementParamTypedArray;
    std::string ItemToString(CGLElement* pElement, int nIndex) const override;
    bool GetItemToParam(CGLElement* pElement, int nIndex, const std::string& strName,
                        CMessageParam& param) const override;
    bool SetItemFromParam(CGLElement* pElement, int nIndex, const std::string& strName,
                          CMessageParam& param) const override;
    bool GetItemNumber(CGLElement* pElement, int nIndex, double& dValue) const override;
    bool SetItemNumber(CGLElement* pElement, int nIndex, double dValue) const override;
    bool HasNumberItems() const override { return true; }
};

class CGLElementParamfloatArrayProperty : public CGLElementParamTypedArray<float>
{
    DECLARE_DYNAMIC(CGLElementParamfloatArrayProperty)
public:
    using CGLElementParamTypedArray::CGLElementParamTypedArray;
    std::string ItemToString(CGLElement* pElement, int nIndex) const override;
    bool GetItemToParam(CGLElement* pElement, int nIndex, const std::string& strName,
                        CMessageParam& param) const override;
    bool SetItemFromParam(CGLElement* pElement, int nIndex, const std::string& strName,
                          CMessageParam& param) const override;
    bool GetItemNumber(CGLElement* pElement, int nIndex, double& dValue) const override;
    bool SetItemNumber(CGLElement* pElement, int nIndex, double dValue) const override;
    bool HasNumberItems() const override { return true; }
};

// Parallel arrays under one name: each item is the items of the member arrays at one index.
class CGLElementParamPropertyGroupArray : public CGLElementParamPropertyArray
{
    DECLARE_DYNAMIC(CGLElementParamPropertyGroupArray)
public:
    using CGLElementParamPropertyArray::CGLElementParamPropertyArray;

    bool GetValueToParam(CGLElement* pElement, const std::string& strName,
                         CMessageParam& param) const override;
    bool SetValueFromParam(CGLElement* pElement, const std::string& strName,
                           CMessageParam& param) const override;
    bool CanSet() const override { return false; }
    bool CanGet() const override { return false; }
    std::string ItemToString(CGLElement* pElement, int nIndex) const override;
    bool GetItemToParam(CGLElement* pElement, int nIndex, const std::string& strName,
                        CMessageParam& param) const override;
    bool SetItemFromParam(CGLElement* pElement, int nIndex, const std::string& strName,
                          CMessageParam& param) const override;

    CPropertyList& GetMembers() { return m_Members; }
    const CPropertyList& GetMembers() const { return m_Members; }

private:
    CPropertyList m_Members;
};

// The child list of a group or the member list of a group array; null for any other property.
CPropertyList* GetChildProperties(CGLElementParamProperty* pProperty);

// Deletes every property of the list and empties it.
void DeletePropertyList(CPropertyList& list);

// ---- List operations ----
// Replaces the first property of the same name in place, or appends.
void AddOrReplaceProperty(CPropertyList& list, CGLElementParamProperty* pProperty);
// Inserts right after the first property named strAfter. An empty or unknown anchor leaves the
// property out of the list: it is deleted (answer false).
bool InsertPropertyAfter(CPropertyList& list, CGLElementParamProperty* pProperty,
                         const std::string& strAfter);
void RemovePropertyByName(CPropertyList& list, const std::string& strName);
void RemoveColor2Properties(CPropertyList& list);
void RemoveColor3Properties(CPropertyList& list);
void RemoveFormProperty(CPropertyList& list);
void RemovePowerProperty(CPropertyList& list);
void RemoveSizeProperties(CPropertyList& list);

// The common set (the base class list) and the standard set (grouped, for parameter files).
void BuildCommonProperties(CPropertyList& list);
void BuildStandardProperties(CPropertyList& list);

// Puts a new property in: after strAfter when given, else in place of a namesake or appended.
void PlaceProperty(CPropertyList& list, CGLElementParamProperty* pProperty,
                   const std::string& strAfter);

// ---- Add operations ----
// Each binds the accessors (member operations, or nullptr for none) and puts one property into
// the list. The trailing name, when not empty, places the property right after that one.

template <class G, class S>
void AddStringProperty(CPropertyList& list, const std::string& strName, G get, S set,
                       const std::string& strAfter = {})
{
    PlaceProperty(
        list,
        new CGLElementParamStringProperty(
            strName, PropertyBinding::Getter<std::string>(get),
            CGLElementParamStringProperty::CSetByValue(PropertyBinding::Setter<std::string>(set))),
        strAfter);
}

template <class G, class S>
void AddStringProperty2(CPropertyList& list, const std::string& strName, G get, S set,
                        const std::string& strAfter = {})
{
    PlaceProperty(
        list,
        new CGLElementParamStringProperty(strName, PropertyBinding::Getter<std::string>(get),
                                          CGLElementParamStringProperty::CSetByRef(
                                              PropertyBinding::Setter<const std::string&>(set))),
        strAfter);
}

#define QOREMU_ADD_SCALAR_PROPERTY(FunctionName, ClassName, ValueType)                             \
    template <class G, class S>                                                                    \
    void FunctionName(CPropertyList& list, const std::string& strName, G get, S set,               \
                      const std::string& strAfter = {})                                            \
    {                                                                                              \
        PlaceProperty(list,                                                                        \
                      new ClassName(strName, PropertyBinding::Getter<ValueType>(get),              \
                                    PropertyBinding::Setter<ValueType>(set)),                      \
                      strAfter);                                                                   \
    }

QOREMU_ADD_SCALAR_PROPERTY(AddIntProperty, CGLElementParamintProperty, int)
QOREMU_ADD_SCALAR_PROPERTY(AddLayerProperty, CGLElementParamLayerProperty, int)
QOREMU_ADD_SCALAR_PROPERTY(AddFloorProperty, CGLElementParamFloorProperty, int)
QOREMU_ADD_SCALAR_PROPERTY(AddBoolProperty, CGLElementParamBoolProperty, int)
QOREMU_ADD_SCALAR_PROPERTY(AddFloatProperty, CGLElementParamfloatProperty, float)
QOREMU_ADD_SCALAR_PROPERTY(AddLengthProperty, CGLElementParamLengthProperty, float)
QOREMU_ADD_SCALAR_PROPERTY(AddSpeedProperty, CGLElementParamSpeedProperty, float)
QOREMU_ADD_SCALAR_PROPERTY(AddTimeProperty, CGLElementParamTimeProperty, float)
QOREMU_ADD_SCALAR_PROPERTY(AddScaleProperty, CGLElementParamScaleProperty, float)
QOREMU_ADD_SCALAR_PROPERTY(AddDoubleProperty, CGLElementParamDoubleProperty, double)

#undef QOREMU_ADD_SCALAR_PROPERTY

// A group, returned so that the caller adds its children to GetChildren(). A "Dimention" group
// without an anchor always goes to the head of the list (replacing a "Dimention" already there).
// When the anchor is unknown the group stays out of the list but alive until the list goes.
CGLElementParamPropertyGroup* AddPropertyGroup(CPropertyList& list, const std::string& strName,
                                               const std::string& strAfter = {});

#define QOREMU_ADD_ARRAY_PROPERTY(FunctionName, ClassName, ValueType)                              \
    template <class C, class G, class S>                                                           \
    void FunctionName(CPropertyList& list, const std::string& strName, C getCount, G getItem,      \
                      S setItem)                                                                   \
    {                                                                                              \
        AddOrReplaceProperty(list,                                                                 \
                             new ClassName(strName, PropertyBinding::Getter<int>(getCount),        \
                                           PropertyBinding::ItemGetter<ValueType>(getItem),        \
                                           PropertyBinding::ItemSetter<ValueType>(setItem)));      \
    }

QOREMU_ADD_ARRAY_PROPERTY(AddStringArrayProperty, CGLElementParamStringArrayProperty, std::string)
QOREMU_ADD_ARRAY_PROPERTY(AddIntArrayProperty, CGLElementParamintArrayProperty, int)
QOREMU_ADD_ARRAY_PROPERTY(AddBoolArrayProperty, CGLElementParamBoolArrayProperty, int)
QOREMU_ADD_ARRAY_PROPERTY(AddFloatArrayProperty, CGLElementParamfloatArrayProperty, float)

#undef QOREMU_ADD_ARRAY_PROPERTY

// A group array, returned so that the caller adds its member arrays to GetMembers().
template <class C>
CGLElementParamPropertyGroupArray* AddPropertyGroupArray(CPropertyList& list,
                                                         const std::string& strName, C getCount)
{
    auto* pArray =
        new CGLElementParamPropertyGroupArray(strName, PropertyBinding::Getter<int>(getCount));
    AddOrReplaceProperty(list, pArray);
    return pArray;
}

// ---- Class lists ----
// One list per runtime class, built once by the first element that asks (its
// AddClassProperties) and kept until program exit.
class CClassPropertyCache
{
public:
    static CClassPropertyCache& Instance();

    CPropertyList& GetClassProperties(CGLElement* pElement);
    bool GetClassPropertyValue(CGLElement* pElement, const std::string& strName,
                               CMessageParam& param);
    bool SetClassPropertyValue(CGLElement* pElement, const std::string& strName,
                               CMessageParam& param);
    // The first property of the class list so named; an array matches by its item names for
    // the items the element has; a group only by its own name.
    CGLElementParamProperty* FindPropertyByName(CGLElement* pElement, const std::string& strName);

private:
    struct SClassList
    {
        CPropertyList list;
        // An array answers for the items the element has: then an answer of the list may
        // depend on the element, and no parameter keeps where it was found.
        bool bArrays = false;
    };
    CClassPropertyCache() = default;
    SClassList& GetClassList(CGLElement* pElement);
    std::map<std::string, std::unique_ptr<SClassList>, std::less<>> m_Lists; // by class name
};

CPropertyList& GetClassProperties(CGLElement* pElement);
bool GetClassPropertyValue(CGLElement* pElement, const std::string& strName, CMessageParam& param);
bool SetClassPropertyValue(CGLElement* pElement, const std::string& strName, CMessageParam& param);
CGLElementParamProperty* FindPropertyByName(CGLElement* pElement, const std::string& strName);

// ---- Property-list export ----
// The two lines of an element: its global values, and its class's own values (empty when the
// class has none).
void BuildPropertyLines(CGLElement* pElement, std::string& strGlobal, std::string& strLocal);
// Writes the lines of every element to the file; false when it cannot be opened. A write error
// ends the export.
bool WriteElementProperties(const std::string& strPath, const std::vector<CGLElement*>& elements);
