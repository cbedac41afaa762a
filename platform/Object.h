#pragma once

#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

class CArchive;
class CObject;

// Marks a schema as versionable: such a class accepts any stored schema and reads it through
// CArchive::GetObjectSchema(). Only the low 16 bits of a schema are stored.
constexpr unsigned int VERSIONABLE_SCHEMA = 0x80000000u;

// What the model format knows of a class: its name, schema, base class and factory.
struct CRuntimeClass
{
    const char* m_lpszClassName;
    unsigned int m_nSchema;            // VERSIONABLE_SCHEMA | version, or a fixed schema
    CObject* (*m_pfnCreateObject)();   // null for classes that cannot be created by name
    const CRuntimeClass* m_pBaseClass; // null for CObject

    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
    bool IsVersionable() const { return (m_nSchema & VERSIONABLE_SCHEMA) != 0; }
    unsigned int GetStoredSchema() const { return m_nSchema & 0xFFFFu; }
};

// Base of every class that the model archive stores.
class CObject
{
public:
    virtual ~CObject() = default;

    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual void Serialize(CArchive& ar);

    bool IsKindOf(const CRuntimeClass* pClass) const;

    static const CRuntimeClass classCObject;
    static const CRuntimeClass* GetThisClass() { return &classCObject; }
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

// Declares the runtime class of a class that is known by class but not created by name.
#define DECLARE_DYNAMIC(class_name)                                                                \
public:                                                                                            \
    static const CRuntimeClass class##class_name;                                                  \
    static const CRuntimeClass* GetThisClass()                                                     \
    {                                                                                              \
        return &class##class_name;                                                                 \
    }                                                                                              \
    const CRuntimeClass* GetRuntimeClass() const override                                          \
    {                                                                                              \
        return &class##class_name;                                                                 \
    }

// Declares a class that the archive creates by name.
#define DECLARE_SERIAL(class_name)                                                                 \
    DECLARE_DYNAMIC(class_name)                                                                    \
    static CObject* CreateObject();

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                             \
    const CRuntimeClass class_name::class##class_name = {#class_name, 0xFFFFu, nullptr,            \
                                                         RUNTIME_CLASS(base_class_name)};

// nSchema: VERSIONABLE_SCHEMA | version, or a fixed schema the reader insists on.
#define IMPLEMENT_SERIAL(class_name, base_class_name, nSchema)                                     \
    CObject* class_name::CreateObject()                                                            \
    {                                                                                              \
        return new class_name;                                                                     \
    }                                                                                              \
    const CRuntimeClass class_name::class##class_name = {                                          \
        #class_name, (nSchema), &class_name::CreateObject, RUNTIME_CLASS(base_class_name)};

// Every class that can be created by name, in registration order. Filled by explicit
// registration calls (no static initialisers), so nothing is lost in static linking.
class CRuntimeRegistry
{
public:
    static CRuntimeRegistry& Global();

    template <class T> void Add()
    {
        static_assert(std::is_base_of_v<CObject, T>, "registered classes derive from CObject");
        Add(T::GetThisClass());
    }
    void Add(const CRuntimeClass* pClass); // a class added twice is kept once

    // Exact, case-sensitive look-up; null when the name is unknown.
    const CRuntimeClass* Find(std::string_view strName) const;
    const std::vector<const CRuntimeClass*>& GetClasses() const { return m_aClasses; }

private:
    std::vector<const CRuntimeClass*> m_aClasses;
    // Class names are static texts: the index holds views of them. Loads are made by class
    // name while a model runs, so the look-up must not walk every class.
    std::unordered_map<std::string_view, const CRuntimeClass*> m_ByName;
};
