#pragma once

#include "elements/ElementProperty.h"
#include "elements/TypeDefaults.h"
#include "kernel/MessageParam.h"
#include "platform/Archive.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A device class's fields, each listed once. A row names one field: its accessors, the name of
// its property, the key of its type default and that key's place in the type-defaults section,
// the name a peer's GetValue and SetValue address it by, the record version the field came with
// and where the class's record holds it. The class's property table, its type-defaults section,
// its value answers and the plain fields of its record are served from the rows, so a field is
// added or renamed in one place and its getter, its setter, its names and its record cannot
// drift apart.
//
// The rows are a constant table of the class; serving them walks a short array and builds
// nothing of its own. Orders: the property table takes the rows in table order (the order the
// dialogs, the export and the name look-ups show); the type-defaults section takes its keys in
// the order of their places, which is the order a new file gets them in.
//
// The record is served from the rows in runs. Its order is the wire order, with reserved words,
// references, lists and branches between the fields, so the record code names each run of plain
// fields and the table serves it: a row's record column gives the run, the row's place in it and
// the member the value is read into as the record stores it (not through a setter, which may
// bound or normalise it). The version column says which record version brought the field: an
// older record leaves the member as it is, and a field whose old form is converted has that
// conversion beside its run in the record code. A row may be in the record only.

enum EFieldKind : int
{
    FIELD_LENGTH, // float, metres
    FIELD_SPEED,  // float, metres per second; metres per minute in the type defaults
    FIELD_TIME,   // float, seconds
    FIELD_FLOAT,  // float without a unit
    FIELD_INT,    // whole number
    FIELD_FORM,   // whole number counted from 0; from 1 in the type defaults
    FIELD_BOOL,   // 0 or 1; "TRUE"/"FALSE" in the type defaults and in messages
    FIELD_TEXT,
    // The element's colours: their three type-default keys (Color_<n>_Red, _Green, _Blue) only;
    // the row's key names the colour.
    FIELD_COLOR1,
    FIELD_COLOR2,
    FIELD_COLOR3,
    // One part of a colour of the class's own, 0 to 1; 0 to 255 in the type defaults. The row's
    // key is the part's whole key.
    FIELD_COLOR_PART,
};

// How a peer's message reaches the field.
enum EFieldMessage : int
{
    FIELD_MSG_NONE,
    FIELD_MSG_GET,     // GetValue answers it; SetValue names it unknown
    FIELD_MSG_GET_SET, // both
};

enum : int
{
    FIELD_NO_PROFILE = -1,  // the place of a field without a type default
    FIELD_NOT_RECORDED = 0, // the version of a field this class's record does not hold
};

enum : int
{
    FIELD_NO_RUN = -1, // the run of a field the class's record does not serve from the table
};

// Where the class's record holds a field: the run and the place in it (0, 1, 2, ... in wire
// order), and the member as the record reads and writes it. An int is 32 bits on disk, a float
// and a double as themselves, a text as the archive writes texts.
template <class T> struct SFieldRecord
{
    constexpr SFieldRecord() = default;
    constexpr SFieldRecord(int run, int place, int T::*p)
        : nRun(run), nPlace(place), pInt(p), nMember(MEMBER_INT)
    {
    }
    constexpr SFieldRecord(int run, int place, float T::*p)
        : nRun(run), nPlace(place), pFloat(p), nMember(MEMBER_FLOAT)
    {
    }
    constexpr SFieldRecord(int run, int place, double T::*p)
        : nRun(run), nPlace(place), pDouble(p), nMember(MEMBER_DOUBLE)
    {
    }
    constexpr SFieldRecord(int run, int place, std::string T::*p)
        : nRun(run), nPlace(place), pText(p), nMember(MEMBER_TEXT)
    {
    }
    // One part of a colour held as three floats.
    constexpr SFieldRecord(int run, int place, float (T::*p)[3], int part)
        : nRun(run), nPlace(place), pColor(p), nColorPart(part), nMember(MEMBER_COLOR_PART)
    {
    }

    int nRun = FIELD_NO_RUN;
    int nPlace = 0;
    int T::*pInt = nullptr;
    float T::*pFloat = nullptr;
    double T::*pDouble = nullptr;
    std::string T::*pText = nullptr;
    float (T::*pColor)[3] = nullptr;
    int nColorPart = 0;
    enum EMember : int
    {
        MEMBER_NONE,
        MEMBER_INT,
        MEMBER_FLOAT,
        MEMBER_DOUBLE,
        MEMBER_TEXT,
        MEMBER_COLOR_PART,
    } nMember = MEMBER_NONE;
};

// The names of a row, in the order the table's columns show them.
struct SFieldNames
{
    const char* pszProperty = nullptr;   // null: not in the class's property table
    const char* pszProfileKey = nullptr; // null: no type default
    int nProfilePlace = FIELD_NO_PROFILE;
    int nSince = FIELD_NOT_RECORDED;  // the version of the class's record the field came with
    const char* pszMessage = nullptr; // null: no peer addresses it
    EFieldMessage nMessage = FIELD_MSG_NONE;
};

template <class T> struct SFieldRow
{
    // A getter may be const or not (virtual getters of the element are not); a missing setter
    // makes the field read-only everywhere.
    using FloatGet = float (T::*)() const;
    using FloatGetMutable = float (T::*)();
    using FloatSet = void (T::*)(float);
    using IntGet = int (T::*)() const;
    using IntGetMutable = int (T::*)();
    using IntSet = void (T::*)(int);
    using TextGet = std::string (T::*)();
    using TextSet = void (T::*)(const std::string&);

    // The soundness check below reads which accessors a row was given from these constructors,
    // not by comparing member pointers with null: a pointer to a virtual member is no constant
    // to compare in every build (the sanitizers' among them).
    constexpr SFieldRow(EFieldKind kind, SFieldNames n, FloatGet get, SFieldRecord<T> rec = {})
        : nKind(kind), names(n), record(rec), pfnGetFloat(get), nGetter(GETS_FLOAT)
    {
    }
    constexpr SFieldRow(EFieldKind kind, SFieldNames n, FloatGet get, FloatSet set,
                        SFieldRecord<T> rec = {})
        : nKind(kind), names(n), record(rec), pfnGetFloat(get), pfnSetFloat(set),
          nGetter(GETS_FLOAT), bSetter(true)
    {
    }
    constexpr SFieldRow(EFieldKind kind, SFieldNames n, FloatGetMutable get,
                        SFieldRecord<T> rec = {})
        : nKind(kind), names(n), record(rec), pfnGetFloatMutable(get), nGetter(GETS_FLOAT)
    {
    }
    constexpr SFieldRow(EFieldKind kind, SFieldNames n, FloatGetMutable get, FloatSet set,
                        SFieldRecord<T> rec = {})
        : nKind(kind), names(n), record(rec), pfnGetFloatMutable(get), pfnSetFloat(set),
          nGetter(GETS_FLOAT), bSetter(true)
    {
    }
    constexpr SFieldRow(EFieldKind kind, SFieldNames n, IntGet get, SFieldRecord<T> rec = {})
        : nKind(kind), names(n), record(rec), pfnGetInt(get), nGetter(GETS_INT)
    {
    }
    constexpr SFieldRow(EFieldKind kind, SFieldNames n, IntGet get, IntSet set,
                        SFieldRecord<T> rec = {})
        : nKind(kind), names(n), record(rec), pfnGetInt(get), pfnSetInt(set), nGetter(GETS_INT),
          bSetter(true)
    {
    }
    constexpr SFieldRow(EFieldKind kind, SFieldNames n, IntGetMutable get, SFieldRecord<T> rec = {})
        : nKind(kind), names(n), record(rec), pfnGetIntMutable(get), nGetter(GETS_INT)
    {
    }
    constexpr SFieldRow(EFieldKind kind, SFieldNames n, IntGetMutable get, IntSet set,
                        SFieldRecord<T> rec = {})
        : nKind(kind), names(n), record(rec), pfnGetIntMutable(get), pfnSetInt(set),
          nGetter(GETS_INT), bSetter(true)
    {
    }
    constexpr SFieldRow(EFieldKind kind, SFieldNames n, TextGet get, SFieldRecord<T> rec = {})
        : nKind(kind), names(n), record(rec), pfnGetText(get), nGetter(GETS_TEXT)
    {
    }
    constexpr SFieldRow(EFieldKind kind, SFieldNames n, TextGet get, TextSet set,
                        SFieldRecord<T> rec = {})
        : nKind(kind), names(n), record(rec), pfnGetText(get), pfnSetText(set), nGetter(GETS_TEXT),
          bSetter(true)
    {
    }
    // A row without accessors of its own (a colour).
    constexpr SFieldRow(EFieldKind kind, SFieldNames n) : nKind(kind), names(n) {}
    // A field of the record only, from record version nSince on; its kind follows the member.
    constexpr SFieldRow(int nSince, SFieldRecord<T> rec)
        : nKind(rec.nMember == SFieldRecord<T>::MEMBER_INT    ? FIELD_INT
                : rec.nMember == SFieldRecord<T>::MEMBER_TEXT ? FIELD_TEXT
                                                              : FIELD_FLOAT),
          names{nullptr, nullptr, FIELD_NO_PROFILE, nSince}, record(rec)
    {
    }

    constexpr bool IsFloat() const
    {
        return nKind == FIELD_LENGTH || nKind == FIELD_SPEED || nKind == FIELD_TIME ||
               nKind == FIELD_FLOAT || nKind == FIELD_COLOR_PART;
    }
    constexpr bool IsElementColor() const
    {
        return nKind == FIELD_COLOR1 || nKind == FIELD_COLOR2 || nKind == FIELD_COLOR3;
    }
    constexpr bool IsInt() const
    {
        return nKind == FIELD_INT || nKind == FIELD_FORM || nKind == FIELD_BOOL;
    }
    constexpr bool HasFloatGetter() const { return nGetter == GETS_FLOAT; }
    constexpr bool HasIntGetter() const { return nGetter == GETS_INT; }
    constexpr bool HasTextGetter() const { return nGetter == GETS_TEXT; }
    constexpr bool HasSetter() const { return bSetter; }
    constexpr bool IsRecorded() const { return record.nRun != FIELD_NO_RUN; }
    // Whether the property table, the type defaults or a peer's message reach the field.
    constexpr bool IsServedOutsideTheRecord() const
    {
        return names.pszProperty != nullptr || names.pszProfileKey != nullptr ||
               names.nMessage != FIELD_MSG_NONE || IsElementColor();
    }

    float GetFloat(T& element) const
    {
        return pfnGetFloat ? (element.*pfnGetFloat)() : (element.*pfnGetFloatMutable)();
    }
    int GetInt(T& element) const
    {
        return pfnGetInt ? (element.*pfnGetInt)() : (element.*pfnGetIntMutable)();
    }

    EFieldKind nKind;
    SFieldNames names;
    SFieldRecord<T> record;
    FloatGet pfnGetFloat = nullptr;
    FloatGetMutable pfnGetFloatMutable = nullptr;
    FloatSet pfnSetFloat = nullptr;
    IntGet pfnGetInt = nullptr;
    IntGetMutable pfnGetIntMutable = nullptr;
    IntSet pfnSetInt = nullptr;
    TextGet pfnGetText = nullptr;
    TextSet pfnSetText = nullptr;
    enum EGetter : int
    {
        GETS_NOTHING,
        GETS_FLOAT,
        GETS_INT,
        GETS_TEXT,
    } nGetter = GETS_NOTHING;
    bool bSetter = false;
};

// For a static_assert beside the table: every row's accessors fit its kind, a field a peer can
// set has a setter, the type-defaults places are 0, 1, 2, ... each taken once, and so are the
// places of each run of the record, whose members fit the rows' kinds and versions.
template <class T, std::size_t N> constexpr bool IsSoundFieldTable(const SFieldRow<T> (&aRows)[N])
{
    using R = SFieldRecord<T>;
    int nKeys = 0;
    for (const SFieldRow<T>& r : aRows)
    {
        const bool bColor = r.IsElementColor();
        const bool bFits = bColor        ? !r.HasFloatGetter() && !r.HasIntGetter()
                           : r.IsFloat() ? r.HasFloatGetter()
                           : r.IsInt()   ? r.HasIntGetter()
                                         : r.HasTextGetter();
        // A row of the record only needs no accessors.
        if (r.IsServedOutsideTheRecord() ? !bFits : !r.IsRecorded())
            return false;
        if (r.IsRecorded())
        {
            const auto m = r.record.nMember;
            const bool bMemberFits =
                bColor ? false
                : r.IsFloat()
                    ? m == R::MEMBER_FLOAT || m == R::MEMBER_DOUBLE || m == R::MEMBER_COLOR_PART
                : r.IsInt() ? m == R::MEMBER_INT
                            : m == R::MEMBER_TEXT;
            if (!bMemberFits || r.names.nSince == FIELD_NOT_RECORDED)
                return false;
            int nInRun = 0, nSamePlace = 0;
            for (const SFieldRow<T>& o : aRows)
            {
                nInRun += o.record.nRun == r.record.nRun ? 1 : 0;
                nSamePlace +=
                    o.record.nRun == r.record.nRun && o.record.nPlace == r.record.nPlace ? 1 : 0;
            }
            if (r.record.nPlace < 0 || r.record.nPlace >= nInRun || nSamePlace != 1)
                return false;
        }
        const bool bSettable = r.HasSetter();
        if (r.names.nMessage != FIELD_MSG_NONE &&
            (r.names.pszMessage == nullptr || bColor || r.nKind == FIELD_COLOR_PART))
            return false;
        if (r.nKind == FIELD_COLOR_PART && r.names.pszProperty != nullptr)
            return false;
        if (r.names.nMessage == FIELD_MSG_GET_SET && !bSettable)
            return false;
        if ((r.names.pszProfileKey != nullptr) != (r.names.nProfilePlace != FIELD_NO_PROFILE))
            return false;
        if (r.names.pszProfileKey != nullptr)
            ++nKeys;
    }
    for (int nPlace = 0; nPlace < nKeys; ++nPlace)
    {
        int nTaken = 0;
        for (const SFieldRow<T>& r : aRows)
            nTaken += r.names.nProfilePlace == nPlace ? 1 : 0;
        if (nTaken != 1)
            return false;
    }
    return true;
}

// ---- The property table ----

// Puts every row with a property name into the list, in table order; a name already in the
// list (from the base class) is bound to the row's accessors in its place.
template <class T, std::size_t N>
void AddFieldProperties(CPropertyList& list, const SFieldRow<T> (&aRows)[N])
{
    for (const SFieldRow<T>& r : aRows)
    {
        const char* pszName = r.names.pszProperty;
        if (pszName == nullptr)
            continue;
        auto addFloat = [&](auto add)
        {
            if (r.pfnGetFloat)
                add(list, pszName, r.pfnGetFloat, r.pfnSetFloat);
            else
                add(list, pszName, r.pfnGetFloatMutable, r.pfnSetFloat);
        };
        auto addInt = [&](auto add)
        {
            if (r.pfnGetInt)
                add(list, pszName, r.pfnGetInt, r.pfnSetInt);
            else
                add(list, pszName, r.pfnGetIntMutable, r.pfnSetInt);
        };
        switch (r.nKind)
        {
        case FIELD_LENGTH:
            addFloat([](auto&&... a) { AddLengthProperty(a...); });
            break;
        case FIELD_SPEED:
            addFloat([](auto&&... a) { AddSpeedProperty(a...); });
            break;
        case FIELD_TIME:
            addFloat([](auto&&... a) { AddTimeProperty(a...); });
            break;
        case FIELD_FLOAT:
            addFloat([](auto&&... a) { AddFloatProperty(a...); });
            break;
        case FIELD_INT:
        case FIELD_FORM:
            addInt([](auto&&... a) { AddIntProperty(a...); });
            break;
        case FIELD_BOOL:
            addInt([](auto&&... a) { AddBoolProperty(a...); });
            break;
        case FIELD_TEXT:
            AddStringProperty2(list, pszName, r.pfnGetText, r.pfnSetText);
            break;
        case FIELD_COLOR1:
        case FIELD_COLOR2:
        case FIELD_COLOR3:
        case FIELD_COLOR_PART:
            break;
        }
    }
}

// ---- Type defaults ----

namespace FieldTableDetail
{
// The rows with a type default, in the order of their places.
template <class T, std::size_t N, class F>
void ForEachProfileRow(const SFieldRow<T> (&aRows)[N], F each)
{
    for (int nPlace = 0; nPlace < static_cast<int>(N); ++nPlace)
        for (const SFieldRow<T>& r : aRows)
            if (r.names.nProfilePlace == nPlace)
                each(r);
}
} // namespace FieldTableDetail

// Writes every key of the section from the element's current values.
template <class T, std::size_t N>
void WriteFieldDefaults(T& element, const SFieldRow<T> (&aRows)[N], const std::string& strSection,
                        const std::string& strFile)
{
    FieldTableDetail::ForEachProfileRow(
        aRows,
        [&](const SFieldRow<T>& r)
        {
            const char* pszKey = r.names.pszProfileKey;
            switch (r.nKind)
            {
            case FIELD_SPEED:
                WriteProfileSpeed(strSection, strFile, pszKey, r.GetFloat(element));
                break;
            case FIELD_LENGTH:
            case FIELD_TIME:
            case FIELD_FLOAT:
                WriteProfileFloat(strSection, strFile, pszKey,
                                  static_cast<double>(r.GetFloat(element)));
                break;
            case FIELD_INT:
                WriteProfileWhole(strSection, strFile, pszKey, r.GetInt(element));
                break;
            case FIELD_FORM:
                WriteProfileForm(strSection, strFile, pszKey, r.GetInt(element));
                break;
            case FIELD_BOOL:
                WriteProfileBool(strSection, strFile, pszKey, r.GetInt(element) != 0);
                break;
            case FIELD_TEXT:
                WriteProfileText(strSection, strFile, pszKey, (element.*r.pfnGetText)());
                break;
            case FIELD_COLOR1:
                WriteProfileColor1(strSection, strFile, &element);
                break;
            case FIELD_COLOR2:
                WriteProfileColor2(strSection, strFile, &element);
                break;
            case FIELD_COLOR3:
                WriteProfileColor3(strSection, strFile, &element);
                break;
            case FIELD_COLOR_PART:
                WriteProfileColorComponent(strSection, strFile, pszKey, r.GetFloat(element));
                break;
            }
        });
}

// Reads every key of the section into the element through the row's setter; an absent key is
// written from the element's current value (the Sync operations of the type defaults).
template <class T, std::size_t N>
void ReadFieldDefaults(T& element, const SFieldRow<T> (&aRows)[N], const std::string& strSection,
                       const std::string& strFile)
{
    FieldTableDetail::ForEachProfileRow(
        aRows,
        [&](const SFieldRow<T>& r)
        {
            const char* pszKey = r.names.pszProfileKey;
            auto syncFloat = [&](auto sync)
            {
                if (r.pfnGetFloat)
                    sync(strSection, strFile, pszKey, &element, r.pfnGetFloat, r.pfnSetFloat);
                else
                    sync(strSection, strFile, pszKey, &element, r.pfnGetFloatMutable,
                         r.pfnSetFloat);
            };
            auto syncInt = [&](auto sync)
            {
                if (r.pfnGetInt)
                    sync(strSection, strFile, pszKey, &element, r.pfnGetInt, r.pfnSetInt);
                else
                    sync(strSection, strFile, pszKey, &element, r.pfnGetIntMutable, r.pfnSetInt);
            };
            switch (r.nKind)
            {
            case FIELD_SPEED:
                syncFloat([](auto&&... a) { SyncProfileSpeed(a...); });
                break;
            case FIELD_LENGTH:
            case FIELD_TIME:
            case FIELD_FLOAT:
                syncFloat([](auto&&... a) { SyncProfileFloat(a...); });
                break;
            case FIELD_INT:
                syncInt([](auto&&... a) { SyncProfileInt(a...); });
                break;
            case FIELD_FORM:
                syncInt([](auto&&... a) { SyncProfileForm(a...); });
                break;
            case FIELD_BOOL:
                SyncProfileBool(strSection, strFile, pszKey, &element, r.pfnSetInt,
                                ProfileSwitchDefault(pszKey, r.GetInt(element) != 0));
                break;
            case FIELD_TEXT:
                SyncProfileString(strSection, strFile, pszKey, &element, r.pfnGetText,
                                  r.pfnSetText);
                break;
            case FIELD_COLOR1:
                SyncProfileColor1(strSection, strFile, &element);
                break;
            case FIELD_COLOR2:
                SyncProfileColor2(strSection, strFile, &element);
                break;
            case FIELD_COLOR3:
                SyncProfileColor3(strSection, strFile, &element);
                break;
            case FIELD_COLOR_PART:
                syncFloat([](auto&&... a) { SyncProfileColorComponent(a...); });
                break;
            }
        });
}

// ---- Value messages ----

namespace FieldTableDetail
{
template <class T, std::size_t N>
const SFieldRow<T>* FindMessageRow(const SFieldRow<T> (&aRows)[N], std::string_view strName)
{
    for (const SFieldRow<T>& r : aRows)
        if (r.names.nMessage != FIELD_MSG_NONE && strName == r.names.pszMessage)
            return &r;
    return nullptr;
}
} // namespace FieldTableDetail

// Whether a peer's GetValue reaches a field of that name.
template <class T, std::size_t N>
bool HasFieldMessage(const SFieldRow<T> (&aRows)[N], std::string_view strName)
{
    return FieldTableDetail::FindMessageRow(aRows, strName) != nullptr;
}

// GetValue of one parameter: when a row answers the name, the parameter takes the field's value
// and its type (INTEGER, BOOL, FLOAT or STRING) and the answer is true.
template <class T, std::size_t N>
bool GetFieldValue(T& element, const SFieldRow<T> (&aRows)[N], std::string_view strName,
                   CMessageParam& param)
{
    const SFieldRow<T>* pRow = FieldTableDetail::FindMessageRow(aRows, strName);
    if (pRow == nullptr)
        return false;
    const SFieldRow<T>& r = *pRow;
    // Each setter gives the parameter its type word too.
    if (r.nKind == FIELD_BOOL)
        param.SetBool(r.GetInt(element));
    else if (r.IsInt())
        param.SetInt(r.GetInt(element));
    else if (r.IsFloat())
        param.SetFloat(r.GetFloat(element));
    else if (r.nKind == FIELD_TEXT)
        param.SetString((element.*r.pfnGetText)());
    return true;
}

// SetValue of one parameter: the row that takes the name, after its setter was given the
// parameter's value; null when no row lets a peer set that name.
template <class T, std::size_t N>
const SFieldRow<T>* SetFieldValue(T& element, const SFieldRow<T> (&aRows)[N],
                                  std::string_view strName, const CMessageParam& param)
{
    const SFieldRow<T>* pRow = FieldTableDetail::FindMessageRow(aRows, strName);
    if (pRow == nullptr || pRow->names.nMessage != FIELD_MSG_GET_SET)
        return nullptr;
    const SFieldRow<T>& r = *pRow;
    if (r.nKind == FIELD_BOOL)
        (element.*r.pfnSetInt)(param.GetBool());
    else if (r.IsInt())
        (element.*r.pfnSetInt)(param.GetInt());
    else if (r.IsFloat())
        (element.*r.pfnSetFloat)(static_cast<float>(param.GetDouble()));
    else if (r.nKind == FIELD_TEXT)
        (element.*r.pfnSetText)(param.GetString());
    return pRow;
}

// ---- The record ----

namespace FieldTableDetail
{
template <class T>
void SerializeFieldRecord(CArchive& ar, int nVer, T& element, const SFieldRow<T>& r)
{
    const SFieldRecord<T>& f = r.record;
    const int nSince = r.names.nSince;
    switch (f.nMember)
    {
    case SFieldRecord<T>::MEMBER_INT:
        ar.Field<std::int32_t>(nVer, nSince, element.*f.pInt);
        break;
    case SFieldRecord<T>::MEMBER_FLOAT:
        ar.Field(nVer, nSince, element.*f.pFloat);
        break;
    case SFieldRecord<T>::MEMBER_DOUBLE:
        ar.Field(nVer, nSince, element.*f.pDouble);
        break;
    case SFieldRecord<T>::MEMBER_TEXT:
        ar.Field(nVer, nSince, element.*f.pText);
        break;
    case SFieldRecord<T>::MEMBER_COLOR_PART:
        ar.Field(nVer, nSince, (element.*f.pColor)[f.nColorPart]);
        break;
    case SFieldRecord<T>::MEMBER_NONE:
        break;
    }
}
} // namespace FieldTableDetail

// Reads or writes one run of the record: its rows in the order of their places, each as the
// archive's field of the row's version (nVer is the record's version, its own when storing).
template <class T, std::size_t N>
void SerializeFieldRun(CArchive& ar, int nVer, T& element, const SFieldRow<T> (&aRows)[N], int nRun)
{
    for (int nPlace = 0;; ++nPlace)
    {
        const SFieldRow<T>* pRow = nullptr;
        for (const SFieldRow<T>& r : aRows)
            if (r.record.nRun == nRun && r.record.nPlace == nPlace)
            {
                pRow = &r;
                break;
            }
        if (pRow == nullptr)
            return;
        FieldTableDetail::SerializeFieldRecord(ar, nVer, element, *pRow);
    }
}
