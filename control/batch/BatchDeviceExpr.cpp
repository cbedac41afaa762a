// Batch-device expressions: the records, the condition compiler, the evaluation of conditions
// and the execution of actions.
#include "control/batch/BatchDeviceExpr.h"

#include "elements/ElementProperty.h"
#include "elements/GLElement.h"
#include "elements/SharedFunctions.h"
#include "kernel/MessageParam.h"
#include "kernel/RegexMatcher.h"
#include "platform/Archive.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/Safeguards.h"

// Evaluates the conditions of batch-device rules and carries out their actions. Compile turns the
// bracketed condition terms into a flat list of operations, and EvaluateCondition runs that list,
// skipping terms that can no longer change the result. Evaluate and Execute first use codes
// decoded from a term's texts, then reach element values through bindings that remember where a
// named value was found. Number types are handled as doubles, with a second path through texts for
// values that have no number form. Codes and bindings are caches, dropped when a rule is loaded or
// copied or when a term loses an element. The operations refer to terms by position, so a change
// in a term's validity calls for Compile again.
IMPLEMENT_SERIAL(CBatchDeviceNextInf, CObject, 1)
IMPLEMENT_SERIAL(CBatchDeviceExprObj, CObject, 1)
IMPLEMENT_SERIAL(CBatchDeviceExprTerm, CObject, 1)
IMPLEMENT_SERIAL(CBatchDeviceExpr, CObject, 1)

const char* const BATCH_MSG_NO_OPEN_BRACKET = "右括弧に対応する左括弧がない";
const char* const BATCH_MSG_NO_CLOSE_BRACKET = "左括弧に対応する右括弧がない";
// Serves two cases in Compile: more open marks than the stack may hold, and marks still open after
// the last term.
const char* const BATCH_MSG_BRACKET_OR_CONNECTOR =
    "右括弧に対応する左括弧がないかまたはＡＮＤ／ＯＲの指定誤り";

void RegisterBatchExprClasses(CRuntimeRegistry& reg)
{
    reg.Add<CBatchDeviceExpr>();
    reg.Add<CBatchDeviceNextInf>();
    reg.Add<CBatchDeviceExprObj>();
    reg.Add<CBatchDeviceExprTerm>();
}

namespace
{
// The number a record carries when stored. A new layout or meaning needs a higher number and a
// conversion in the matching Serialize, as the one for EXPR_V2_ANCHORED.
enum : int
{
    EXPR_V1 = 1,
    EXPR_V2_ANCHORED = 2, // pattern filters are stored anchored
    EXPR_VERSION = EXPR_V2_ANCHORED,
    NEXTINF_VERSION = 1,
    EXPROBJ_VERSION = 1,
    TERM_VERSION = 1,
};

// More terms than this in one list is a damaged record, not a rule someone wrote.
constexpr std::size_t MAX_TERMS = 100000;

// The lists own their objects, so clearing the vector alone would leak them.
template <class T> void DeleteAll(std::vector<T*>& list)
{
    for (T* p : list)
        delete p;
    list.clear();
}

// Makes deep copies: the target's old objects are deleted first, so target and source must not be
// the same list.
template <class T> void CopyList(std::vector<T*>& target, const std::vector<T*>& source)
{
    DeleteAll(target);
    target.reserve(source.size());
    for (const T* p : source)
    {
        if (p == nullptr)
            continue;
        T* pCopy = new T;
        pCopy->CopyFrom(*p);
        target.push_back(pCopy);
    }
}

template <class T> void SerializeOwnedList(CArchive& ar, std::vector<T*>& list)
{
    if (ar.IsStoring())
    {
        ar.WriteObjectList(list);
        return;
    }
    ar.ReadOwnedObjectList(list);
    // A null reference holds no term: it is dropped rather than kept as a hole.
    std::erase(list, nullptr);
    // Checked once the list already holds the terms, so that when this throws they still have an
    // owner that deletes them.
    if (list.size() > MAX_TERMS)
        throw CArchiveException(CArchiveException::badIndex, "too many batch expression terms");
}

// An element is stored as a reference, not as a part of the term: nothing in this code deletes the
// elements it points to.
void SerializeElement(CArchive& ar, CGLElement*& pElement)
{
    if (ar.IsStoring())
        ar << pElement;
    else
        ar >> pElement;
}

// The one reading of truth texts for literals and text values: after trimming, "1" and "TRUE" are
// true. "true", "2" and "1.000000" are all false.
bool TruthOf(const std::string& strText)
{
    std::string str = qtext::Trimmed(strText);
    if (str == "1")
        return true;
    return str == "TRUE";
}

using Term = CBatchDeviceExprTerm;

// The match is exact, including case. An unknown type becomes TYPE_NONE, with which a condition is
// false and an action does nothing.
int DecodeType(const std::string& str)
{
    static constexpr std::pair<const char*, int> kTypes[] = {
        {"INTEGER", Term::TYPE_INTEGER}, {"FLOAT", Term::TYPE_FLOAT},
        {"DOUBLE", Term::TYPE_DOUBLE},   {"STRING", Term::TYPE_STRING},
        {"BOOL", Term::TYPE_BOOL},       {"COMMAND", Term::TYPE_COMMAND},
    };
    for (const auto& [psz, n] : kTypes)
        if (str == psz)
            return n;
    return Term::TYPE_NONE;
}

// Conditions and actions share one table, so an operator may decode well and still not apply: "="
// in a condition reaches the default of CompareValues and gives false, and "==" in an action makes
// AssignInt or AssignReal fail.
int DecodeOperator(const std::string& str)
{
    static constexpr std::pair<const char*, int> kOps[] = {
        {"==", Term::OP_EQ},
        {"!=", Term::OP_NE},
        {">", Term::OP_GT},
        {">=", Term::OP_GE},
        {"<", Term::OP_LT},
        {"<=", Term::OP_LE},
        {"REGEXP", Term::OP_REGEXP},
        {"IS_HEAD", Term::OP_IS_HEAD},
        {"IS_TAIL", Term::OP_IS_TAIL},
        {"=", Term::OP_ASSIGN},
        {"+=", Term::OP_ADD},
        {"-=", Term::OP_SUB},
        {"*=", Term::OP_MUL},
        {"/=", Term::OP_DIV},
        {"%=", Term::OP_MOD},
        {"P", Term::OP_PULSE},
        {"HEAD", Term::OP_HEAD},
        {"TAIL", Term::OP_TAIL},
        {"NEXT", Term::OP_NEXT},
        {"PREV", Term::OP_PREV},
    };
    for (const auto& [psz, n] : kOps)
        if (str == psz)
            return n;
    return Term::OP_NONE;
}

bool IsNumberType(int nType)
{
    return nType == Term::TYPE_INTEGER || nType == Term::TYPE_FLOAT || nType == Term::TYPE_DOUBLE ||
           nType == Term::TYPE_BOOL;
}

// Operators that are not comparisons give false. For floating types a NaN operand makes every
// comparison false except "!=".
template <class T> bool CompareValues(int nOp, T a, T b)
{
    switch (nOp)
    {
    case Term::OP_EQ:
        return a == b;
    case Term::OP_NE:
        return a != b;
    case Term::OP_GT:
        return a > b;
    case Term::OP_GE:
        return a >= b;
    case Term::OP_LT:
        return a < b;
    case Term::OP_LE:
        return a <= b;
    default:
        return false;
    }
}

// Integer arithmetic in 32 bits; a division or remainder by zero (or the one overflowing
// quotient) fails rather than ending the program.
bool AssignInt(int nOp, int& c, int v)
{
    // Signed overflow is undefined in C++, while unsigned arithmetic wraps: 2147483647 += 1 gives
    // -2147483648.
    const auto u = [](int n) { return static_cast<std::uint32_t>(n); };
    if (nOp == Term::OP_ASSIGN)
        c = v;
    else if (nOp == Term::OP_ADD)
        c = static_cast<int>(u(c) + u(v));
    else if (nOp == Term::OP_SUB)
        c = static_cast<int>(u(c) - u(v));
    else if (nOp == Term::OP_MUL)
        c = static_cast<int>(u(c) * u(v));
    else if (nOp == Term::OP_DIV || nOp == Term::OP_MOD)
    {
        // The smallest int divided by -1 would be 2147483648, which no int holds. The remainder is
        // refused for the same pair.
        if (v == 0 || (v == -1 && c == std::numeric_limits<int>::min()))
            return false;
        // Both truncate towards zero: -7 /= 2 gives -3 and -7 %= 2 gives -1.
        c = nOp == Term::OP_DIV ? c / v : c % v;
    }
    else
        return false;
    return true;
}

// Float arithmetic stays IEEE for "/="; "%=" by zero fails (its truncated quotient has no value).
template <class T> bool AssignReal(int nOp, T& c, T v)
{
    if (nOp == Term::OP_ASSIGN)
        c = v;
    else if (nOp == Term::OP_ADD)
        c += v;
    else if (nOp == Term::OP_SUB)
        c -= v;
    else if (nOp == Term::OP_MUL)
        c *= v;
    else if (nOp == Term::OP_DIV)
        c /= v;
    else if (nOp == Term::OP_MOD)
    {
        if (v == T(0))
            return false;
        const T q = std::trunc(c / v);
        if (!std::isfinite(q) || std::fabs(q) > T(2147483647))
            return false;
        // The remainder takes the sign of the left value: for 7.5 %= 2 the quotient 3.75 is cut to
        // 3 and 7.5 - 6 leaves 1.5, while -7.5 %= 2 leaves -1.5.
        c = c - v * static_cast<T>(static_cast<int>(q));
    }
    else
        return false;
    return true;
}

// Whether the value name is made as the array names its entries: the array's name and an entry
// number from 1 without leading zeros ("Float3"; not "Float0", "Float03" or "Float3x").
bool NamesAnEntry(const std::string& strArray, const std::string& strValueName)
{
    // The name must be longer than the array's name, not just equal to it: the digits are then not
    // empty, which digits.front() below relies on.
    if (strValueName.size() <= strArray.size() ||
        strValueName.compare(0, strArray.size(), strArray) != 0)
        return false;
    const std::string_view digits = std::string_view(strValueName).substr(strArray.size());
    return digits.front() != '0' &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The 0-based entry that a value name carries after the array's name ("Float3" is entry 2,
// "Float0" entry -1, which is outside every array).
int EntryIndex(const std::string& strArray, const std::string& strValueName)
{
    // The bare array name carries no number. The -1 fails the range check made at every access to
    // an entry.
    if (strValueName.size() <= strArray.size())
        return -1;
    return qtext::Atoi(std::string_view(strValueName).substr(strArray.size())) - 1;
}

using Binding = SBatchValueBinding;

// How a plain property hands its value over as a typed text, or NUMBER_NONE for a text property.
int NumberKindOf(const CGLElementParamProperty* p)
{
    if (p->IsKindOf(RUNTIME_CLASS(CGLElementParamintProperty)))
        return Binding::NUMBER_INT;
    if (p->IsKindOf(RUNTIME_CLASS(CGLElementParamBoolProperty)))
        return Binding::NUMBER_BOOL;
    if (p->IsKindOf(RUNTIME_CLASS(CGLElementParamfloatProperty)))
        return Binding::NUMBER_FLOAT;
    if (p->IsKindOf(RUNTIME_CLASS(CGLElementParamDoubleProperty)))
        return Binding::NUMBER_DOUBLE;
    // Any other property class counts as text. Its binding then has bNumber false, and
    // AccessNumber answers -1 to send the caller to the text path.
    return Binding::NUMBER_NONE;
}

// The same for the entries of an array property.
int ItemNumberKindOf(const CGLElementParamPropertyArray* p)
{
    if (!p->HasNumberItems())
        return Binding::NUMBER_NONE;
    if (p->IsKindOf(RUNTIME_CLASS(CGLElementParamBoolArrayProperty)))
        return Binding::NUMBER_BOOL;
    if (p->IsKindOf(RUNTIME_CLASS(CGLElementParamfloatArrayProperty)))
        return Binding::NUMBER_FLOAT;
    // Number items that are neither truth values nor floats are treated as integers.
    return Binding::NUMBER_INT;
}

// The value that printing v with nDigits decimals and reading the text back gives (the nearest
// decimal, ties to even), computed without the text: the exact residual of the scaling decides
// the rounding.
double RoundToDecimals(double v, int nDigits)
{
    // Two scales are known: 6 digits for float texts, and 10 for any other request.
    const double dScale = nDigits == 6 ? 1e6 : 1e10;
    if (!std::isfinite(v))
        return v;
    const double p = v * dScale;
    // Written as a negated "less than" so that a product that overflowed to infinity also returns
    // v unchanged.
    if (!(std::fabs(p) < 9007199254740992.0)) // 2^53: v has no more decimals than that
        return v;
    // The product p may itself have been rounded. fma rounds once, at the end, so r is what that
    // rounding lost; without it a value just below a half could pass for an exact half.
    const double r = std::fma(v, dScale, -p); // v * dScale == p + r exactly
    // nearbyint takes ties to even in the default rounding mode. 1/128 = 0.0078125 scales to
    // exactly 7812.5 and becomes 7812, thus 0.007812; 3/128 = 0.0234375 scales to 23437.5 and
    // becomes 23438, thus 0.023438.
    double n = std::nearbyint(p);
    const double a = p - n; // exact
    // From 2^52 upwards p is whole, a is 0, and r alone can amount to a half. The tie is then
    // still open, and n moves to its even neighbour only if it is odd.
    const bool bOdd = std::fmod(n, 2.0) != 0.0;
    // The true scaled value is n + a + r. With p = 7812.5, n is 7812 and a is 0.5: a residual
    // above 0 lifts n to 7813, one of 0 or below leaves it at 7812.
    if (r > 0.5 - a || (r == 0.5 - a && bOdd))
        n += 1.0;
    else if (r < -0.5 - a || (r == -0.5 - a && bOdd))
        n -= 1.0;
    // n and dScale are both exact doubles, so this single division gives the double nearest to the
    // decimal, the same one that reading its text gives.
    return n / dScale;
}

// A decimal text read as a whole number: the digits before the point, saturated.
double TextWholeNumber(double r)
{
    // Infinity and NaN print as words without digits, which read as 0.
    if (!std::isfinite(r))
        return 0.0;
    const double t = std::trunc(r);
    // -2.7 becomes -2, and 30000000000 becomes 2147483647. The clamp also keeps the result
    // convertible to int.
    return std::clamp(t, static_cast<double>(std::numeric_limits<int>::min()),
                      static_cast<double>(std::numeric_limits<int>::max()));
}

// A property's number as the term's type reads its text: an integer's digits, a truth word
// ("TRUE" or "FALSE", which no number type reads as anything but 0), or a decimal text of 6
// (float) or 10 (double) places, which only the number types read and never as a truth.
double ReadAsType(int nKind, int nType, double v)
{
    if (nKind == Binding::NUMBER_INT)
    {
        if (nType == Term::TYPE_BOOL)
            return v == 1.0 ? 1.0 : 0.0; // the text "1" is the only true one
        // A float holds whole numbers exactly only up to 2^24: 16777217 is seen as 16777216 by a
        // FLOAT term.
        return nType == Term::TYPE_FLOAT ? static_cast<float>(v) : v;
    }
    // A truth property is seen as true by a BOOL term only. An INTEGER term reads 0 from it even
    // when it is set, as the word "TRUE" has no digits.
    if (nKind == Binding::NUMBER_BOOL)
        return nType == Term::TYPE_BOOL && v != 0.0 ? 1.0 : 0.0;
    // Rounding drops the noise of widening a float: a float property of 0.1 arrives as about
    // 0.1000000015 and becomes 0.1, so a DOUBLE term comparing it with the literal 0.1 finds them
    // equal.
    const double r = RoundToDecimals(v, nKind == Binding::NUMBER_FLOAT ? 6 : 10);
    switch (nType)
    {
    case Term::TYPE_INTEGER:
        // Rounded to its decimals first, then truncated: 2.9 gives 2, but a float property of
        // 1.9999999 prints as 2.000000 and gives 2.
        return TextWholeNumber(r);
    case Term::TYPE_FLOAT:
        return static_cast<float>(r);
    case Term::TYPE_DOUBLE:
        return r;
    default:
        return 0.0; // "1.000000" is no truth word
    }
}

// A result of the term's type as the property takes its text: the integer's digits, a decimal
// text of 6 (FLOAT) or 10 (DOUBLE) places, or a truth word, which only a truth property reads.
double WriteAsKind(int nKind, int nType, double c)
{
    // A truth result written to a number property stores 0 whether it is true or false, since
    // neither word has digits.
    if (nType == Term::TYPE_BOOL)
        return nKind == Binding::NUMBER_BOOL ? c : 0.0;
    if (nKind == Binding::NUMBER_BOOL)
        return 0.0; // only the text "TRUE" is true
    double r = c;
    if (nType == Term::TYPE_FLOAT)
        r = RoundToDecimals(static_cast<float>(c), 6);
    else if (nType == Term::TYPE_DOUBLE)
        r = RoundToDecimals(c, 10);
    // An integer property takes the digits before the point of the rounded text: a FLOAT result of
    // 7.9 stores 7, and an infinite one, as from a division by zero, stores 0.
    if (nKind == Binding::NUMBER_INT)
        return TextWholeNumber(r);
    return nKind == Binding::NUMBER_FLOAT ? static_cast<float>(r) : r;
}

// Finds where the element keeps the named value: its own value interface, a typed property, a
// member of a property group, or an entry of an array.
void Bind(SBatchValueBinding& b, CGLElement* pElement, const std::string& strValueName,
          const std::string& strItemName, bool bAskOwnValue = true)
{
    // pBoundTo records the element the search was made for, so that the callers notice when the
    // term points to another one.
    b.pBoundTo = pElement;
    b.pProperty = nullptr;
    b.nIndex = 0;
    b.bNumber = false;
    b.nNumberKind = SBatchValueBinding::NUMBER_NONE;
    // Set before the first return, so every early exit leaves MISSING. That is not the same as
    // UNBOUND: the callers do not repeat a failed search for the same element until the binding is
    // reset.
    b.nKind = SBatchValueBinding::MISSING;
    if (pElement == nullptr)
        return;
    CMessageParam probe;
    // The element's own interface has priority over a property of the same name. The probe's
    // content is dropped; only whether the element answers matters.
    if (bAskOwnValue && pElement->GetValue(strValueName, probe))
    {
        b.nKind = SBatchValueBinding::OWN_VALUE;
        return;
    }
    CGLElementParamProperty* pProperty = FindPropertyByName(pElement, strValueName);
    if (pProperty == nullptr)
    {
        // An entry name past the array's present count is bound all the same: whether the entry
        // exists is asked at every access, as the count may change.
        for (CGLElementParamProperty* p : GetClassProperties(pElement))
        {
            // Reached when no property has the full name. Value "Float3" then finds the array
            // "Float" if there is one, and the first match wins.
            if (p->IsKindOf(RUNTIME_CLASS(CGLElementParamPropertyArray)) &&
                NamesAnEntry(p->GetName(), strValueName))
            {
                pProperty = p;
                break;
            }
        }
        if (pProperty == nullptr)
            return;
    }
    // For a group the value name finds the group and the item name finds the member in it. A
    // member that is not there leaves the binding MISSING.
    if (CPropertyList* pMembers = GetChildProperties(pProperty))
    {
        CGLElementParamProperty* pMember = nullptr;
        for (CGLElementParamProperty* p : *pMembers)
        {
            if (p->GetName() == strItemName)
            {
                pMember = p;
                break;
            }
        }
        if (pMember == nullptr)
            return;
        if (pMember->IsKindOf(RUNTIME_CLASS(CGLElementParamPropertyArray)))
        {
            b.nKind = SBatchValueBinding::ITEM;
            b.pProperty = pMember;
            // The entry number follows the group's name, not the member's: if the value name is
            // the group's name with a 2 behind it, this is entry 1 of the member array.
            b.nIndex = EntryIndex(pProperty->GetName(), strValueName);
            b.nNumberKind = ItemNumberKindOf(static_cast<CGLElementParamPropertyArray*>(pMember));
            b.bNumber = b.nNumberKind != SBatchValueBinding::NUMBER_NONE;
            return;
        }
        b.nKind = SBatchValueBinding::PROPERTY;
        b.pProperty = pMember;
        b.nNumberKind = NumberKindOf(pMember);
        b.bNumber = b.nNumberKind != SBatchValueBinding::NUMBER_NONE;
        return;
    }
    if (pProperty->IsKindOf(RUNTIME_CLASS(CGLElementParamPropertyArray)))
    {
        b.nKind = SBatchValueBinding::ITEM;
        b.pProperty = pProperty;
        b.nIndex = EntryIndex(pProperty->GetName(), strValueName);
        b.nNumberKind = ItemNumberKindOf(static_cast<CGLElementParamPropertyArray*>(pProperty));
        b.bNumber = b.nNumberKind != SBatchValueBinding::NUMBER_NONE;
        return;
    }
    b.nKind = SBatchValueBinding::PROPERTY;
    b.pProperty = pProperty;
    b.nNumberKind = NumberKindOf(pProperty);
    b.bNumber = b.nNumberKind != SBatchValueBinding::NUMBER_NONE;
}

// Reads or writes a value as a typed text. The first call for an element finds the place and keeps
// it in the binding; later calls go there directly. False means nothing was read or written.
bool AccessValue(bool bWrite, SBatchValueBinding& b, CGLElement* pElement,
                 const std::string& strValueName, const std::string& strItemName,
                 CMessageParam& param)
{
    if (pElement == nullptr)
        return false;
    // Compared at each access, since a binding holds a property of one particular element and must
    // not be applied to another.
    if (b.nKind == SBatchValueBinding::UNBOUND || b.pBoundTo != pElement)
    {
        if (bWrite)
        {
            // A write asks the element's own value interface first; only when it does not take
            // the name does the typed property of that name take the value.
            if (pElement->SetValue(strValueName, param) != 0)
            {
                // SetValue has already stored the value, so the function returns here. Going on to
                // the switch would write it a second time.
                b = SBatchValueBinding{};
                b.nKind = SBatchValueBinding::OWN_VALUE;
                b.pBoundTo = pElement;
                return true;
            }
            // The own interface has just refused the write and is not asked again. It might still
            // answer a read under that name, and Bind would then choose it for writes it does not
            // take.
            Bind(b, pElement, strValueName, strItemName, false);
        }
        else
            Bind(b, pElement, strValueName, strItemName);
    }
    switch (b.nKind)
    {
    case SBatchValueBinding::OWN_VALUE:
        return bWrite ? pElement->SetValue(strValueName, param) != 0
                      : pElement->GetValue(strValueName, param) != 0;
    case SBatchValueBinding::PROPERTY:
        return bWrite ? b.pProperty->SetValueFromParam(pElement, b.pProperty->GetName(), param)
                      : b.pProperty->GetValueToParam(pElement, b.pProperty->GetName(), param);
    case SBatchValueBinding::ITEM:
    {
        // Bind sets ITEM only after checking that the property is an array, which is what permits
        // the static_cast here and in AccessNumber.
        auto* pArray = static_cast<CGLElementParamPropertyArray*>(b.pProperty);
        // Past the entries the array has now the name names nothing: the access fails.
        if (b.nIndex < 0 || b.nIndex >= pArray->GetCount(pElement))
            return false;
        return bWrite ? pArray->SetItemFromParam(pElement, b.nIndex, strValueName, param)
                      : pArray->GetItemToParam(pElement, b.nIndex, strValueName, param);
    }
    default:
        return false;
    }
}

// The value as a number without text: 1 read (or written), 0 the access fails, -1 the value is
// a text or answers only through the element's own value interface.
int AccessNumber(bool bWrite, SBatchValueBinding& b, CGLElement* pElement,
                 const std::string& strValueName, const std::string& strItemName, double& dValue)
{
    if (pElement == nullptr)
        return 0;
    if (b.nKind == SBatchValueBinding::UNBOUND || b.pBoundTo != pElement)
    {
        // Whether the element's own value interface takes a write is found by the first write,
        // which goes as a typed text.
        if (bWrite)
            return -1;
        // Asks the own interface first as well, so that number reads and text reads of one term
        // settle on the same place.
        Bind(b, pElement, strValueName, strItemName);
    }
    switch (b.nKind)
    {
    case SBatchValueBinding::PROPERTY:
        if (!b.bNumber)
            return -1;
        return (bWrite ? b.pProperty->SetNumber(pElement, dValue)
                       : b.pProperty->GetNumber(pElement, dValue))
                   ? 1
                   : 0;
    case SBatchValueBinding::ITEM:
    {
        // No number form: -1 makes the caller repeat the access as text, whereas 0 would make it
        // give up.
        if (!b.bNumber)
            return -1;
        auto* pArray = static_cast<CGLElementParamPropertyArray*>(b.pProperty);
        if (b.nIndex < 0 || b.nIndex >= pArray->GetCount(pElement))
            return 0; // no such entry now

        return (bWrite ? pArray->SetItemNumber(pElement, b.nIndex, dValue)
                       : pArray->GetItemNumber(pElement, b.nIndex, dValue))
                   ? 1
                   : 0;
    }
    case SBatchValueBinding::OWN_VALUE:
        return -1;
    // A MISSING value fails at once. The text path would look in the same place and find nothing
    // either.
    default:
        return 0;
    }
}

// A number as the term's type sees it: an integer truncated, a float rounded to float, a truth
// value 1 for any number but 0.
double AsType(int nType, double d)
{
    switch (nType)
    {
    case Term::TYPE_INTEGER:
        return NumberToInt(d);
    case Term::TYPE_FLOAT:
        return static_cast<float>(d);
    case Term::TYPE_BOOL:
        return d != 0.0 ? 1.0 : 0.0;
    default:
        return d;
    }
}

// Both operands are converted again from double to the term's own type, so that FLOAT is compared
// in float precision and INTEGER as int.
bool CompareNumbers(int nType, int nOp, double a, double b)
{
    switch (nType)
    {
    case Term::TYPE_INTEGER:
        return CompareValues(nOp, NumberToInt(a), NumberToInt(b));
    case Term::TYPE_FLOAT:
        return CompareValues(nOp, static_cast<float>(a), static_cast<float>(b));
    case Term::TYPE_DOUBLE:
        return CompareValues(nOp, a, b);
    case Term::TYPE_BOOL:
        // Truth values have no order: "<" or ">=" on BOOL is false whatever the operands are.
        return (nOp == Term::OP_EQ || nOp == Term::OP_NE) && CompareValues(nOp, a != 0.0, b != 0.0);
    default:
        return false;
    }
}

// The new value of an assignment; false when the operator does not apply or the arithmetic
// fails (nothing is then written).
bool ComputeNumber(int nType, int nOp, double dCurrent, double dRight, double& dResult)
{
    switch (nType)
    {
    // The arithmetic is done in the term's type, not in double: INTEGER wraps and truncates, and
    // FLOAT rounds to float at each step.
    case Term::TYPE_INTEGER:
    {
        int c = NumberToInt(dCurrent);
        if (!AssignInt(nOp, c, NumberToInt(dRight)))
            return false;
        dResult = c;
        return true;
    }
    case Term::TYPE_FLOAT:
    {
        float c = static_cast<float>(dCurrent);
        if (!AssignReal(nOp, c, static_cast<float>(dRight)))
            return false;
        dResult = c;
        return true;
    }
    case Term::TYPE_DOUBLE:
    {
        double c = dCurrent;
        if (!AssignReal(nOp, c, dRight))
            return false;
        dResult = c;
        return true;
    }
    case Term::TYPE_BOOL:
        // "+=" and the other arithmetic operators do not apply to truth values. A pulse writes 1
        // and looks at neither operand.
        if (nOp == Term::OP_ASSIGN)
            dResult = dRight != 0.0 ? 1.0 : 0.0;
        else if (nOp == Term::OP_PULSE)
            dResult = 1.0;
        else
            return false;
        return true;
    default:
        return false;
    }
}

CBatchSwitchOwner* SwitchOwnerOf(CGLElement* pElement)
{
    // Gives null both for a null element and for one without switch positions, so one check in the
    // caller covers both.
    return dynamic_cast<CBatchSwitchOwner*>(pElement);
}
} // namespace

// ---- CBatchDeviceNextInf ----

CBatchDeviceNextInf::CBatchDeviceNextInf()
{
    CBatchDeviceNextInf::Init();
}

void CBatchDeviceNextInf::Init()
{
    m_strPolicy.clear();
    m_bEnabled = 0;
    // "ANY" is one of the words DecodeRoute knows. An empty text would decode as TARGET_NAMED
    // instead.
    m_strTarget = "ANY";
    m_pTarget = nullptr;
    m_strAction.clear();
    m_bSetBarCode = 0;
    m_strBarCode.clear();
    m_bSetDestination = 0;
    m_strDestination.clear();
    m_fRed = m_fGreen = m_fBlue = 0.0f;
    m_bSetColor = 0;
    m_nVersion = NEXTINF_VERSION;
}

// Drops the target pointer and turns the branch off. The result tells whether an enabled branch
// was lost; a branch already off also loses the pointer but reports false.
bool CBatchDeviceNextInf::ForgetElement(CGLElement* pElement)
{
    if (pElement == nullptr || pElement != m_pTarget)
        return false;
    const bool bWasEnabled = m_bEnabled != 0;
    m_pTarget = nullptr;
    m_bEnabled = 0;
    return bWasEnabled;
}

// The copy points to the same target element as the source.
void CBatchDeviceNextInf::CopyFrom(const CBatchDeviceNextInf& s)
{
    m_strPolicy = s.m_strPolicy;
    m_bEnabled = s.m_bEnabled;
    m_strTarget = s.m_strTarget;
    m_pTarget = s.m_pTarget;
    m_strAction = s.m_strAction;
    m_bSetBarCode = s.m_bSetBarCode;
    m_strBarCode = s.m_strBarCode;
    m_bSetDestination = s.m_bSetDestination;
    m_strDestination = s.m_strDestination;
    m_fRed = s.m_fRed;
    m_fGreen = s.m_fGreen;
    m_fBlue = s.m_fBlue;
    m_bSetColor = s.m_bSetColor;
}

// The same statements store and load, so their order is the layout of the record. A field moved or
// inserted without a new version would misread the records already stored.
void CBatchDeviceNextInf::Serialize(CArchive& ar)
{
    ar.SerializeVersion(NEXTINF_VERSION, "CBatchDeviceNextInf");
    ar.Field(m_strPolicy);
    ar.Field(m_bEnabled);
    ar.Field(m_strTarget);
    SerializeElement(ar, m_pTarget);
    ar.Field(m_strAction);
    ar.Field(m_bSetBarCode);
    ar.Field(m_strBarCode);
    ar.Field(m_bSetDestination);
    ar.Field(m_strDestination);
    ar.Field(m_fRed);
    ar.Field(m_fGreen);
    ar.Field(m_fBlue);
    ar.Field(m_bSetColor);
    m_nVersion = NEXTINF_VERSION;
}

// ---- CBatchDeviceExprObj ----

CBatchDeviceExprObj::CBatchDeviceExprObj()
{
    CBatchDeviceExprObj::Init();
}

void CBatchDeviceExprObj::Init()
{
    m_nVersion = EXPROBJ_VERSION;
    m_nOp = 0;
    m_nOperand = 0;
}

// m_nOperand is a position in the condition list, so a copied operation fits only a list with the
// same terms in the same order.
void CBatchDeviceExprObj::CopyFrom(const CBatchDeviceExprObj& s)
{
    m_nOp = s.m_nOp;
    m_nOperand = s.m_nOperand;
}

void CBatchDeviceExprObj::Serialize(CArchive& ar)
{
    ar.SerializeVersion(EXPROBJ_VERSION, "CBatchDeviceExprObj");
    ar.Field(m_nOp);
    ar.Field(m_nOperand);
    m_nVersion = EXPROBJ_VERSION;
}

// ---- CBatchDeviceExprTerm ----

CBatchDeviceExprTerm::CBatchDeviceExprTerm()
{
    CBatchDeviceExprTerm::Init();
}

void CBatchDeviceExprTerm::Init()
{
    m_bNot = 0;
    m_bValid = 0;
    m_nOpenBrackets = 0;
    m_pElement = nullptr;
    m_strValueName.clear();
    m_strItemName.clear();
    m_strOperator.clear();
    m_strType.clear();
    m_bLiteral = 0;
    m_strLiteral.clear();
    m_pRightElement = nullptr;
    m_strRightValueName.clear();
    m_strRightItemName.clear();
    m_nCloseBrackets = 0;
    m_strFunction.clear();
    m_nMidStart = 0;
    m_nMidCount = 0;
    m_nConnector = 0;
    m_bPending = 0;
    m_nVersion = TERM_VERSION;
    // The names and elements have just changed, so what was found for the old ones must not be
    // used again.
    Unbind();
}

// Clears the pointer on either side and makes the term invalid, so that Compile leaves it out and
// Execute does nothing with it. Returns true only if the term was valid before, which is when the
// caller has to act.
bool CBatchDeviceExprTerm::ForgetElement(CGLElement* pElement)
{
    if (pElement == nullptr)
        return false;
    bool bHit = false;
    if (m_pElement == pElement)
    {
        m_pElement = nullptr;
        bHit = true;
    }
    // Not an "else": both sides may refer to the same element, and a pointer left behind would
    // dangle once the element is gone.
    if (m_pRightElement == pElement)
    {
        m_pRightElement = nullptr;
        bHit = true;
    }
    if (!bHit)
        return false;
    Unbind();
    const bool bChanged = m_bValid != 0;
    m_bValid = 0;
    return bChanged;
}

void CBatchDeviceExprTerm::CopyFrom(const CBatchDeviceExprTerm& s)
{
    m_bNot = s.m_bNot;
    m_bValid = s.m_bValid;
    m_nOpenBrackets = s.m_nOpenBrackets;
    m_pElement = s.m_pElement;
    m_strValueName = s.m_strValueName;
    m_strItemName = s.m_strItemName;
    m_strOperator = s.m_strOperator;
    m_strType = s.m_strType;
    m_bLiteral = s.m_bLiteral;
    m_strLiteral = s.m_strLiteral;
    m_pRightElement = s.m_pRightElement;
    m_strRightValueName = s.m_strRightValueName;
    m_strRightItemName = s.m_strRightItemName;
    m_nCloseBrackets = s.m_nCloseBrackets;
    m_strFunction = s.m_strFunction;
    m_nMidStart = s.m_nMidStart;
    m_nMidCount = s.m_nMidCount;
    m_nConnector = s.m_nConnector;
    m_bPending = s.m_bPending;
    // Bindings are not copied; the new term looks its values up for itself.
    Unbind();
}

// The order here is the record's own and differs from CopyFrom: m_bValid comes before m_bNot, and
// the connector before the function.
void CBatchDeviceExprTerm::Serialize(CArchive& ar)
{
    ar.SerializeVersion(TERM_VERSION, "CBatchDeviceExprTerm");
    ar.Field(m_bValid);
    ar.Field(m_bNot);
    ar.Field(m_nOpenBrackets);
    SerializeElement(ar, m_pElement);
    ar.Field(m_strValueName);
    ar.Field(m_strItemName);
    ar.Field(m_strOperator);
    ar.Field(m_strType);
    ar.Field(m_bLiteral);
    ar.Field(m_strLiteral);
    SerializeElement(ar, m_pRightElement);
    ar.Field(m_strRightValueName);
    ar.Field(m_strRightItemName);
    ar.Field(m_nCloseBrackets);
    ar.Field(m_nConnector);
    ar.Field(m_strFunction);
    ar.Field(m_nMidStart);
    ar.Field(m_nMidCount);
    ar.Field(m_bPending);
    m_nVersion = TERM_VERSION;
    // After loading, the element pointers and names may be new, so earlier bindings no longer
    // apply.
    Unbind();
}

bool CBatchDeviceExprTerm::ReadLeft(CMessageParam& param)
{
    return AccessValue(false, m_Left, m_pElement, m_strValueName, m_strItemName, param);
}

bool CBatchDeviceExprTerm::ReadRight(CMessageParam& param)
{
    if (m_bLiteral)
    {
        // The literal is handed over as its raw text. EvaluateText and ExecuteText convert it by
        // the term's type, just as they do a text read from an element.
        param.SetString(m_strLiteral);
        return true;
    }
    return AccessValue(false, m_Right, m_pRightElement, m_strRightValueName, m_strRightItemName,
                       param);
}

bool CBatchDeviceExprTerm::WriteLeft(CMessageParam& param)
{
    // Writes have a binding of their own because an element may answer reads through its own
    // interface while writes go to a property, or the other way round.
    return AccessValue(true, m_LeftWrite, m_pElement, m_strValueName, m_strItemName, param);
}

// The numbers come as the term's type reads the values' texts and go as the property reads the
// result's text: the same values as the text path gives, without making the texts.
int CBatchDeviceExprTerm::ReadLeftNumber(double& dValue)
{
    const int nDone =
        AccessNumber(false, m_Left, m_pElement, m_strValueName, m_strItemName, dValue);
    // Converted only after a successful read: for 0 and -1 dValue holds no value to use.
    if (nDone > 0)
        dValue = ReadAsType(m_Left.nNumberKind, m_Code.nType, dValue);
    return nDone;
}

int CBatchDeviceExprTerm::ReadRightNumber(double& dValue)
{
    if (m_bLiteral)
    {
        // Decode has already converted the literal to the term's type, so ReadAsType is not
        // applied to it.
        dValue = m_Code.dLiteral;
        return 1;
    }
    const int nDone = AccessNumber(false, m_Right, m_pRightElement, m_strRightValueName,
                                   m_strRightItemName, dValue);
    if (nDone > 0)
        dValue = ReadAsType(m_Right.nNumberKind, m_Code.nType, dValue);
    return nDone;
}

int CBatchDeviceExprTerm::WriteLeftNumber(double dValue)
{
    if (m_pElement == nullptr)
        return 0;
    if (m_LeftWrite.nKind == SBatchValueBinding::UNBOUND || m_LeftWrite.pBoundTo != m_pElement)
        return -1; // the first write finds where writes go, as a typed text
    // A changeable copy, because AccessNumber takes its value by reference in both directions. If
    // writes go to the own interface the kind is NUMBER_NONE, and AccessNumber returns -1 without
    // using the number.
    double dWritten = WriteAsKind(m_LeftWrite.nNumberKind, m_Code.nType, dValue);
    return AccessNumber(true, m_LeftWrite, m_pElement, m_strValueName, m_strItemName, dWritten);
}

// Turns the term's texts into codes so that runs do not compare strings. Needs to run again after
// the type, the operator, the left value name or the literal changes.
void CBatchDeviceExprTerm::Decode()
{
    m_Code.nType = DecodeType(m_strType);
    m_Code.nOp = DecodeOperator(m_strOperator);
    // -1 stands for a name that is neither switch. Evaluate requires 0 or more, while Execute
    // takes everything other than PREVIOUS_SWITCH as NEXT_SWITCH.
    m_Code.nSwitch = m_strValueName == "PreviousSwitch" ? CBatchSwitchOwner::PREVIOUS_SWITCH
                     : m_strValueName == "NextSwitch"   ? CBatchSwitchOwner::NEXT_SWITCH
                                                        : -1;
    m_Code.bReset = m_strValueName == "RESET";
    switch (m_Code.nType)
    {
    case TYPE_INTEGER:
        m_Code.dLiteral = qtext::Atoi(m_strLiteral);
        break;
    case TYPE_FLOAT:
        // Rounded to float here, so that the literal 0.1 equals a float property holding 0.1 and
        // not the closer double.
        m_Code.dLiteral = static_cast<float>(qtext::Atof(m_strLiteral));
        break;
    case TYPE_DOUBLE:
        m_Code.dLiteral = qtext::Atof(m_strLiteral);
        break;
    case TYPE_BOOL:
        m_Code.dLiteral = TruthOf(m_strLiteral) ? 1.0 : 0.0;
        break;
    default:
        // STRING terms use m_strLiteral itself, so the number is not needed.
        m_Code.dLiteral = 0.0;
        break;
    }
    m_Code.bReady = true;
}

// Sets the left value to false, by number if possible and else as a typed text. m_bPending is left
// as it is.
bool CBatchDeviceExprTerm::WriteFalse()
{
    Prepare();
    const int nDone = WriteLeftNumber(0.0);
    // 0 is a final failure and 1 is done; only -1 leads on to the text write. The first write of a
    // term takes that route, which also binds m_LeftWrite.
    if (nDone >= 0)
        return nDone > 0;
    CMessageParam param;
    param.SetType(CMessageParam::TYPE_BOOL);
    param.SetBool(0);
    return WriteLeft(param);
}

// A null term, as the look-up in EvaluateCondition may give, counts as false. Validity is not
// tested here: Compile has already left invalid terms out of the program.
bool CBatchDeviceExprTerm::Evaluate(CBatchDeviceExprTerm* pTerm)
{
    if (pTerm == nullptr)
        return false;
    CBatchDeviceExprTerm& t = *pTerm;
    t.Prepare();
    const SCode& c = t.m_Code;
    // Asks for a switch's position instead of comparing values. All three codes must agree;
    // otherwise the term is treated as a comparison, where IS_HEAD and IS_TAIL give false.
    if (c.nType == TYPE_INTEGER && c.nSwitch >= 0 && (c.nOp == OP_IS_HEAD || c.nOp == OP_IS_TAIL))
    {
        CBatchSwitchOwner* pOwner = SwitchOwnerOf(t.m_pElement);
        if (pOwner == nullptr)
            return false;
        return c.nOp == OP_IS_HEAD ? pOwner->IsSwitchAtHead(c.nSwitch)
                                   : pOwner->IsSwitchAtTail(c.nSwitch);
    }
    if (IsNumberType(c.nType))
    {
        // Numbers are compared as numbers; a text value takes the text path below.
        double a = 0.0, b = 0.0;
        const int nLeft = t.ReadLeftNumber(a);
        if (nLeft == 0)
            return false;
        const int nRight = t.ReadRightNumber(b);
        if (nRight == 0)
            return false;
        // Both sides must have come as numbers. If one of them is a text, both are read again as
        // texts so that they are converted by the same rules.
        if (nLeft > 0 && nRight > 0)
            return CompareNumbers(c.nType, c.nOp, AsType(c.nType, a), AsType(c.nType, b));
    }
    return t.EvaluateText();
}

bool CBatchDeviceExprTerm::EvaluateText()
{
    CMessageParam left, right;
    if (!ReadLeft(left) || !ReadRight(right))
        return false;
    const std::string& a = left.GetString();
    const std::string& b = right.GetString();
    const int nOp = m_Code.nOp;
    switch (m_Code.nType)
    {
    case TYPE_INTEGER:
        return CompareValues(nOp, qtext::Atoi(a), qtext::Atoi(b));
    case TYPE_FLOAT:
        return CompareValues(nOp, static_cast<float>(qtext::Atof(a)),
                             static_cast<float>(qtext::Atof(b)));
    case TYPE_DOUBLE:
        return CompareValues(nOp, qtext::Atof(a), qtext::Atof(b));
    case TYPE_STRING:
        // The sign of compare is tested against 0, so "a < b" becomes "compare < 0". The order is
        // by characters, not by number: "10" is less than "9".
        if (CompareValues(nOp, a.compare(b), 0))
            return true;
        // CompareValues gives false for REGEXP, so the pattern is reached for that operator and no
        // other unsuccessful comparison is retried with it.
        return nOp == OP_REGEXP && m_Pattern.Matches(a, b);
    case TYPE_BOOL:
        return (nOp == OP_EQ || nOp == OP_NE) && CompareValues(nOp, TruthOf(a), TruthOf(b));
    default:
        return false;
    }
}

// Returns 1 when the action was carried out and 0 when nothing was done. Unlike Evaluate it checks
// m_bValid, because the action lists are run as they stand and not compiled.
int CBatchDeviceExprTerm::Execute(CBatchDeviceExprTerm* pTerm)
{
    if (pTerm == nullptr || !pTerm->m_bValid || pTerm->m_pElement == nullptr)
        return 0;
    CBatchDeviceExprTerm& t = *pTerm;
    t.Prepare();
    const SCode& c = t.m_Code;
    if (c.nType == TYPE_COMMAND)
    {
        // RESET is the only command known here; another name does nothing.
        if (!c.bReset)
            return 0;
        t.m_pElement->ResetForRun();
        return 1;
    }
    // Head, tail, next and previous move a switch and write no value. The operator goes on as
    // text, since MoveSwitch takes the word and not the code.
    if (c.nType == TYPE_INTEGER &&
        (c.nOp == OP_HEAD || c.nOp == OP_TAIL || c.nOp == OP_NEXT || c.nOp == OP_PREV))
    {
        CBatchSwitchOwner* pOwner = SwitchOwnerOf(t.m_pElement);
        if (pOwner == nullptr)
            return 0; // no switch positions here: nothing is moved
        pOwner->MoveSwitch(c.nSwitch == CBatchSwitchOwner::PREVIOUS_SWITCH
                               ? CBatchSwitchOwner::PREVIOUS_SWITCH
                               : CBatchSwitchOwner::NEXT_SWITCH,
                           t.m_strOperator);
        return 1;
    }
    if (IsNumberType(c.nType))
    {
        // Numbers are computed and written as numbers; a text value takes the text path below.
        double dCurrent = 0.0, dRight = 0.0, dResult = 0.0;
        // The left value is read even for a plain "=", so a value that cannot be read is not
        // written either.
        const int nLeft = t.ReadLeftNumber(dCurrent);
        if (nLeft == 0)
            return 0;
        const bool bPulse = c.nType == TYPE_BOOL && c.nOp == OP_PULSE;
        // A pulse has no right side: it counts as read, and dRight stays 0.
        const int nRight = bPulse ? 1 : t.ReadRightNumber(dRight);
        if (nRight == 0)
            return 0;
        if (nLeft > 0 && nRight > 0)
        {
            if (!ComputeNumber(c.nType, c.nOp, dCurrent, dRight, dResult))
                return 0;
            const int nWritten = t.WriteLeftNumber(dResult);
            if (nWritten == 0)
                return 0;
            if (nWritten > 0)
            {
                // Marked only after the write succeeded, so a failed pulse leaves nothing pending.
                if (bPulse)
                    t.m_bPending = 1;
                return 1;
            }
            // The value is written as a text (the element's own value, or its first write).
        }
    }
    // Reads and computes afresh. Nothing has been written when this point is reached, so "+= 1" is
    // applied once and not twice.
    return t.ExecuteText();
}

int CBatchDeviceExprTerm::ExecuteText()
{
    CMessageParam current;
    if (!ReadLeft(current))
        return 0;
    const int nOp = m_Code.nOp;
    const bool bPulse = m_Code.nType == TYPE_BOOL && nOp == OP_PULSE;
    CMessageParam right;
    if (!bPulse)
    {
        if (!ReadRight(right))
            return 0;
        if (m_Code.nType == TYPE_STRING && m_strFunction == "MID")
        {
            const std::string& s = right.GetString();
            // Negative settings count as 0, and the start is 0-based: "ABCDEF" with start 2 and
            // count 3 gives "CDE". A start at or past the end gives an empty text, as substr would
            // throw beyond the end.
            const std::size_t nStart = m_nMidStart < 0 ? 0 : static_cast<std::size_t>(m_nMidStart);
            const std::size_t nCount = m_nMidCount < 0 ? 0 : static_cast<std::size_t>(m_nMidCount);
            right.SetString(nStart < s.size() ? std::string_view(s).substr(nStart, nCount)
                                              : std::string_view());
        }
    }
    const std::string& v = right.GetString();
    CMessageParam result;
    switch (m_Code.nType)
    {
    case TYPE_INTEGER:
    {
        // The same arithmetic as in ComputeNumber, with operands converted from text. A failing
        // operator returns before anything is written.
        int c = qtext::Atoi(current.GetString());
        if (!AssignInt(nOp, c, qtext::Atoi(v)))
            return 0;
        result.SetType(CMessageParam::TYPE_INTEGER);
        result.SetInt(c);
        break;
    }
    case TYPE_FLOAT:
    {
        float c = static_cast<float>(qtext::Atof(current.GetString()));
        if (!AssignReal(nOp, c, static_cast<float>(qtext::Atof(v))))
            return 0;
        result.SetType(CMessageParam::TYPE_FLOAT);
        result.SetFloat(c);
        break;
    }
    case TYPE_DOUBLE:
    {
        double c = qtext::Atof(current.GetString());
        if (!AssignReal(nOp, c, qtext::Atof(v)))
            return 0;
        result.SetType(CMessageParam::TYPE_DOUBLE);
        result.SetDouble(c);
        break;
    }
    case TYPE_STRING:
        if (nOp == OP_ASSIGN)
            result.SetString(v);
        else if (nOp == OP_ADD)
        {
            // "+=" on texts appends: "AB" and "12" make "AB12". Operators other than "=" and "+="
            // fail for STRING.
            std::string c = current.GetString();
            c += v;
            result.SetString(c);
        }
        else
            return 0;
        result.SetType(CMessageParam::TYPE_STRING);
        break;
    case TYPE_BOOL:
        if (nOp == OP_ASSIGN)
            result.SetBool(TruthOf(v) ? 1 : 0);
        else if (bPulse)
            result.SetBool(1);
        else
            return 0;
        result.SetType(CMessageParam::TYPE_BOOL);
        break;
    default:
        return 0;
    }
    if (!WriteLeft(result))
        return 0;
    if (bPulse)
        m_bPending = 1;
    return 1;
}

// ---- CBatchDeviceExpr ----

CBatchDeviceExpr::CBatchDeviceExpr()
{
    CBatchDeviceExpr::Init();
}

CBatchDeviceExpr::~CBatchDeviceExpr()
{
    DeleteLists();
}

void CBatchDeviceExpr::DeleteLists()
{
    DeleteAll(m_listCondition);
    DeleteAll(m_listTrueActions);
    DeleteAll(m_listFalseActions);
    // The compiled program is owned like the terms. Its operations hold positions and not
    // pointers, so the order of the deletions does not matter.
    DeleteAll(m_listProgram);
}

void CBatchDeviceExpr::Init()
{
    m_strName.clear();
    m_bEvent = 0;
    m_strEventName.clear();
    m_strSourceName = "ANY";
    m_pSourceElement = nullptr;
    m_bBarCodeFilter = 0;
    m_bBarCodePattern = 0;
    m_strBarCodeFilter.clear();
    m_bDestinationFilter = 0;
    m_bDestinationPattern = 0;
    m_strDestinationFilter.clear();
    m_nVersion = EXPR_VERSION;
    // The decoded route belongs to the texts just cleared.
    m_RouteCode.bReady = false;
    DeleteLists();
}

void CBatchDeviceExpr::AddOp(int nOp, int nOperand)
{
    auto* p = new CBatchDeviceExprObj;
    p->m_nOp = nOp;
    p->m_nOperand = nOperand;
    m_listProgram.push_back(p);
}

// Translates the condition terms into operations using a stack of open marks. Returns 0 on
// success, or the 1-based number of the term at fault with its message; strMessage is left alone
// on success. An empty list compiles to an empty program, which evaluates to false.
int CBatchDeviceExpr::Compile(std::string& strMessage)
{
    DeleteAll(m_listProgram);
    enum : char
    {
        MARK_NOT = 'N',
        MARK_BRACKET = 'B',
        MARK_AND = 'A',
        MARK_OR = 'O',
    };
    std::vector<char> stack;
    stack.reserve(MAX_MARKS);
    // Must not be given MARK_BRACKET, which would come out as OP_OR_END. Each caller handles
    // brackets before calling it.
    const auto closeOp = [](char c)
    {
        return c == MARK_NOT   ? CBatchDeviceExprObj::OP_NOT_END
               : c == MARK_AND ? CBatchDeviceExprObj::OP_AND_END
                               : CBatchDeviceExprObj::OP_OR_END;
    };
    const auto fail = [&](int nTerm, const char* pszMessage)
    {
        // A half-built program is never kept: after a failure it is empty and the condition is
        // false.
        DeleteAll(m_listProgram);
        strMessage = pszMessage;
        return nTerm;
    };
    // Over the stack's capacity the condition cannot be compiled: it fails at that term.
    const auto push = [&](char c) -> bool
    {
        if (static_cast<int>(stack.size()) >= MAX_MARKS)
            return false;
        stack.push_back(c);
        return true;
    };
    const int nTerms = static_cast<int>(m_listCondition.size());
    for (int k = 1; k <= nTerms; ++k)
    {
        const CBatchDeviceExprTerm* pTerm = m_listCondition[static_cast<std::size_t>(k - 1)];
        // An invalid term is left out together with its brackets and connector, but it still
        // counts in the numbering, so k remains its position in the list.
        if (pTerm == nullptr || !pTerm->m_bValid)
            continue;
        // Pushed before the term's own brackets, so the NOT covers the whole bracketed group: with
        // NOT and one open bracket on the first term, the stack is N B and the negation is closed
        // after the bracket.
        if (pTerm->m_bNot == 1)
        {
            if (!push(MARK_NOT))
                return fail(k, BATCH_MSG_BRACKET_OR_CONNECTOR);
            AddOp(CBatchDeviceExprObj::OP_NOT_BEGIN, 0);
        }
        for (int i = 0; i < pTerm->m_nOpenBrackets; ++i)
            if (!push(MARK_BRACKET))
                return fail(k, BATCH_MSG_BRACKET_OR_CONNECTOR);
        AddOp(CBatchDeviceExprObj::OP_TERM, k);
        for (int i = 0; i < pTerm->m_nCloseBrackets; ++i)
        {
            // Closes every operation opened inside the bracket, innermost first, up to the bracket
            // itself. For "(T1 AND NOT T2)" the stack B A N yields OP_NOT_END, then OP_AND_END,
            // and the bracket is removed.
            for (;;)
            {
                if (stack.empty())
                    return fail(k, BATCH_MSG_NO_OPEN_BRACKET);
                const char c = stack.back();
                stack.pop_back();
                if (c == MARK_BRACKET)
                    break;
                AddOp(closeOp(c), 0);
            }
        }
        switch (pTerm->m_nConnector)
        {
        case CBatchDeviceExprTerm::CONNECT_END:
            while (!stack.empty())
            {
                const char c = stack.back();
                stack.pop_back();
                // A bracket still open at the end was never closed.
                if (c == MARK_BRACKET)
                    return fail(k, BATCH_MSG_NO_CLOSE_BRACKET);
                AddOp(closeOp(c), 0);
            }
            break;
        case CBatchDeviceExprTerm::CONNECT_AND:
            // Stops at an OR, so AND binds more tightly. "T1 OR T2 AND T3" gives T1, OR, T2, AND,
            // T3, AND_END, OR_END. An earlier AND is closed first, which groups a chain from the
            // left.
            while (!stack.empty() && (stack.back() == MARK_NOT || stack.back() == MARK_AND))
            {
                AddOp(closeOp(stack.back()), 0);
                stack.pop_back();
            }
            AddOp(CBatchDeviceExprObj::OP_AND, 0);
            if (!push(MARK_AND))
                return fail(k, BATCH_MSG_BRACKET_OR_CONNECTOR);
            break;
        case CBatchDeviceExprTerm::CONNECT_OR:
            // Closes NOT, AND and OR back to the nearest bracket: "T1 AND T2 OR T3" gives T1, AND,
            // T2, AND_END, OR, T3, OR_END.
            while (!stack.empty() && stack.back() != MARK_BRACKET)
            {
                AddOp(closeOp(stack.back()), 0);
                stack.pop_back();
            }
            AddOp(CBatchDeviceExprObj::OP_OR, 0);
            if (!push(MARK_OR))
                return fail(k, BATCH_MSG_BRACKET_OR_CONNECTOR);
            break;
        default:
            break;
        }
    }
    // Marks are left when the last compiled term carries a connector other than CONNECT_END, for
    // instance when the terms after its AND are invalid.
    if (!stack.empty())
        return fail(nTerms, BATCH_MSG_BRACKET_OR_CONNECTOR);
    return 0;
}

// Runs the program with a single result r. A false left side of AND, or a true left side of OR,
// already decides the result, so the terms up to the matching end operation are neither read nor
// evaluated, and r stays as it is.
bool CBatchDeviceExpr::EvaluateCondition()
{
    enum
    {
        SKIP_NONE,
        SKIP_AND,
        SKIP_OR,
    } skip = SKIP_NONE;
    bool r = false;
    // While skipping, the number of operations of the skipped kind still open. It is set to 1 when
    // a skip begins, so its value outside a skip has no meaning.
    int d = 0;
    std::size_t nNext = 0; // the term after the one looked up last
    const auto lookUp = [&](int nNumber) -> CBatchDeviceExprTerm*
    {
        // Operands increase along the program, so every look-up moves forward.
        if (nNumber < 1 || static_cast<std::size_t>(nNumber) <= nNext ||
            static_cast<std::size_t>(nNumber) > m_listCondition.size())
            return nullptr;
        nNext = static_cast<std::size_t>(nNumber);
        return m_listCondition[nNext - 1];
    };
    for (const CBatchDeviceExprObj* pOp : m_listProgram)
    {
        switch (pOp->m_nOp)
        {
        case CBatchDeviceExprObj::OP_TERM:
            if (skip == SKIP_NONE)
                r = CBatchDeviceExprTerm::Evaluate(lookUp(pOp->m_nOperand));
            break;
        case CBatchDeviceExprObj::OP_NOT_END:
            // Within a skip the negation belongs to a term that was not evaluated, so r must not
            // be turned.
            if (skip == SKIP_NONE)
                r = !r;
            break;
        case CBatchDeviceExprObj::OP_AND:
            if (skip == SKIP_NONE && !r)
            {
                skip = SKIP_AND;
                d = 1;
            }
            else if (skip == SKIP_AND)
                ++d;
            break;
        case CBatchDeviceExprObj::OP_AND_END:
        case CBatchDeviceExprObj::OP_OR_END:
        {
            const bool bAnd = pOp->m_nOp == CBatchDeviceExprObj::OP_AND_END;
            // An end of the other kind lies within the skipped part and is passed over. For "T1
            // AND T2 OR T3" with T1 false, OP_AND_END brings d to 0, the skip ends with r false,
            // and T3 is evaluated.
            if (skip != (bAnd ? SKIP_OR : SKIP_AND))
            {
                --d;
                if (d < 1)
                    skip = SKIP_NONE;
            }
            break;
        }
        case CBatchDeviceExprObj::OP_OR:
            if (skip == SKIP_NONE && r)
            {
                skip = SKIP_OR;
                d = 1;
            }
            else if (skip == SKIP_OR)
                ++d;
            break;
        default:
            break;
        }
    }
    return r;
}

// Removes every pointer to the element from the rule and returns whether that changed something in
// use. All parts are visited even after a hit, since each may hold the pointer.
bool CBatchDeviceExpr::ForgetElement(CGLElement* pElement)
{
    if (pElement == nullptr)
        return false;
    bool bChanged = false;
    if (m_pSourceElement == pElement)
    {
        m_pSourceElement = nullptr;
        // The pointer goes in any case, but a change is reported only if the event was switched
        // on.
        if (m_bEvent)
            bChanged = true;
        m_bEvent = 0;
    }
    if (m_TrueBranch.ForgetElement(pElement))
        bChanged = true;
    if (m_FalseBranch.ForgetElement(pElement))
        bChanged = true;
    bool bConditionChanged = false;
    for (CBatchDeviceExprTerm* p : m_listCondition)
        if (p->ForgetElement(pElement))
            bConditionChanged = true;
    // Newly invalid terms must leave the program, so it is compiled once after all terms are
    // updated. If the rest no longer forms a condition, Compile leaves the program empty and the
    // condition is false.
    if (bConditionChanged)
    {
        std::string strIgnored;
        Compile(strIgnored);
        bChanged = true;
    }
    for (auto* pList : {&m_listTrueActions, &m_listFalseActions})
        for (CBatchDeviceExprTerm* p : *pList)
            if (p->ForgetElement(pElement))
                bChanged = true;
    return bChanged;
}

void CBatchDeviceExpr::CopyFrom(const CBatchDeviceExpr& s)
{
    // CopyList deletes the target before it reads the source, so copying a rule onto itself would
    // lose its lists.
    if (&s == this)
        return;
    m_strName = s.m_strName;
    m_bEvent = s.m_bEvent;
    m_strEventName = s.m_strEventName;
    m_strSourceName = s.m_strSourceName;
    m_pSourceElement = s.m_pSourceElement;
    m_bBarCodeFilter = s.m_bBarCodeFilter;
    m_bBarCodePattern = s.m_bBarCodePattern;
    m_strBarCodeFilter = s.m_strBarCodeFilter;
    m_bDestinationFilter = s.m_bDestinationFilter;
    m_bDestinationPattern = s.m_bDestinationPattern;
    m_strDestinationFilter = s.m_strDestinationFilter;
    m_TrueBranch.CopyFrom(s.m_TrueBranch);
    m_FalseBranch.CopyFrom(s.m_FalseBranch);
    CopyList(m_listCondition, s.m_listCondition);
    CopyList(m_listTrueActions, s.m_listTrueActions);
    CopyList(m_listFalseActions, s.m_listFalseActions);
    // The operations are copied instead of compiled again; their positions refer to the condition
    // list copied above.
    CopyList(m_listProgram, s.m_listProgram);
    m_RouteCode.bReady = false;
}

// Turns the texts of the route into codes. It must run again after any of these texts changes,
// which is why loading, copying and Init clear bReady.
void CBatchDeviceExpr::DecodeRoute()
{
    m_RouteCode.bArrivedBox = m_strEventName == "ArrivedBox";
    m_RouteCode.bAnySource = m_strSourceName == "ANY";
    // The false branch comes first, so index 0 is the false result and index 1 the true one.
    const CBatchDeviceNextInf* apBranch[2] = {&m_FalseBranch, &m_TrueBranch};
    for (int i = 0; i < 2; ++i)
    {
        const CBatchDeviceNextInf& b = *apBranch[i];
        SBranchCode& code = m_RouteCode.branch[i];
        // A text that is none of the three words, even an empty one, is taken as the name of a
        // device.
        code.nTarget = b.m_strTarget == "ANY"             ? TARGET_ANY
                       : b.m_strTarget == "SELECT_DEVICE" ? TARGET_SELECT
                       : b.m_strTarget == "NO_DEVICE"     ? TARGET_NONE
                                                          : TARGET_NAMED;
        // Both cyclic policies share one code here; what tells them apart remains in m_strPolicy
        // alone.
        code.nPolicy = (b.m_strPolicy == "CYCLIC_STRICT" || b.m_strPolicy == "CYCLIC_NEXT_FREE")
                           ? POLICY_CYCLIC
                       : b.m_strPolicy == "CYCLIC_FIRST_FREE" ? POLICY_FIRST
                       : b.m_strPolicy == "LESSER_WORK_COUNT" ? POLICY_LESSER_WORK
                                                              : POLICY_NONE;
        code.nAction = b.m_strAction == "AddBox"      ? ACTION_ADD_BOX
                       : b.m_strAction == "DeleteBox" ? ACTION_DELETE_BOX
                                                      : ACTION_NONE;
    }
    m_RouteCode.bReady = true;
}

// Drops the caches of the route and of all terms but leaves the rule itself alone. The program
// stays valid, as it refers to terms by position.
void CBatchDeviceExpr::UnbindTerms()
{
    m_RouteCode.bReady = false;
    for (auto* pList : {&m_listCondition, &m_listTrueActions, &m_listFalseActions})
        for (CBatchDeviceExprTerm* p : *pList)
            p->Unbind();
}

void CBatchDeviceExpr::Serialize(CArchive& ar)
{
    const int nVer = ar.SerializeVersion(EXPR_VERSION, "CBatchDeviceExpr");
    ar.Field(m_strName);
    ar.Field(m_bEvent);
    ar.Field(m_strEventName);
    ar.Field(m_strSourceName);
    SerializeElement(ar, m_pSourceElement);
    ar.Field(m_bBarCodeFilter);
    ar.Field(m_bBarCodePattern);
    ar.Field(m_strBarCodeFilter);
    ar.Field(m_bDestinationFilter);
    ar.Field(m_bDestinationPattern);
    ar.Field(m_strDestinationFilter);
    m_TrueBranch.Serialize(ar);
    m_FalseBranch.Serialize(ar);
    m_RouteCode.bReady = false;
    // The lists own their objects, so those held before are deleted ahead of reading the new ones.
    if (ar.IsLoading())
        DeleteLists();
    SerializeOwnedList(ar, m_listCondition);
    SerializeOwnedList(ar, m_listTrueActions);
    SerializeOwnedList(ar, m_listFalseActions);
    SerializeOwnedList(ar, m_listProgram);
    // The conversion runs after the whole record is read and only for patterns; a plain filter
    // text is compared as it stands and must not gain anchors.
    if (ar.IsLoading() && nVer < EXPR_V2_ANCHORED)
    {
        // Older records matched a pattern against the whole text: it is stored anchored at
        // both ends, as current records hold it.
        for (auto [bPattern, pFilter] : {std::pair{m_bBarCodePattern, &m_strBarCodeFilter},
                                         std::pair{m_bDestinationPattern, &m_strDestinationFilter}})
            if (bPattern)
                AnchorPattern(*pFilter);
    }
    // Once loaded, the rule is in the current form whatever version the record had.
    m_nVersion = EXPR_VERSION;
}
