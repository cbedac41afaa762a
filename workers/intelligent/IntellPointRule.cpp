// Rules and terms of the intelligent point: their records, the codes worked out of their texts,
// and the value operators shared with the logic lines.
#include "workers/intelligent/IntellPointRule.h"

#include "elements/ArchiveFunctions.h"
#include "kernel/RegexMatcher.h"
#include "platform/Archive.h"
#include "platform/Text.h"

#include <cmath>
#include <cstdint>

#include "platform/Safeguards.h"

// A term is stored in schema 2 only; its own version word tells its forms apart.
IMPLEMENT_SERIAL(CGLIntellPointRuleTerm, CObject, 2)
IMPLEMENT_SERIAL(CGLIntellPointRule, CObject, VERSIONABLE_SCHEMA | 3)

void RegisterIntellPointRuleClasses(CRuntimeRegistry& reg)
{
    reg.Add<CGLIntellPointRuleTerm>();
    reg.Add<CGLIntellPointRule>();
}

// ---- Value operators ----

namespace
{
// Versions of a rule term's record (a version of 0 or below is read as the first).
enum : int
{
    TERM_V1 = 1,                  // every field; patterns match the whole text
    TERM_V2_PATTERN_ANYWHERE = 2, // patterns match anywhere in the text
};
// Ties the newest form listed here to the version that Serialize writes and accepts, so a new form
// cannot be added in one place alone.
static_assert(static_cast<int>(TERM_V2_PATTERN_ANYWHERE) ==
              static_cast<int>(CGLIntellPointRuleTerm::TERM_VERSION));

// Shared by integers, booleans and the -1/0/1 result of TextOrder. Codes that are not comparisons,
// such as OP_NONE, OP_SET or OP_REGEX, answer false.
template <class T> bool CompareNumbers(int nOp, T a, T b)
{
    switch (nOp)
    {
    case CGLIntellPointRuleTerm::OP_EQ:
        return a == b;
    case CGLIntellPointRuleTerm::OP_NE:
        return a != b;
    case CGLIntellPointRuleTerm::OP_GT:
        return a > b;
    case CGLIntellPointRuleTerm::OP_LT:
        return a < b;
    case CGLIntellPointRuleTerm::OP_GE:
        return a >= b;
    case CGLIntellPointRuleTerm::OP_LE:
        return a <= b;
    default:
        return false;
    }
}

// Floating comparisons: "==", "<" and "<=" also hold when a number is not a number.
template <class T> bool CompareReals(int nOp, T a, T b)
{
    // With a NaN on either side, the other operators fall through to the plain comparison: "!=" is
    // true there, ">" and ">=" are false. So for a NaN both "==" and "!=" hold, and neither may be
    // taken as the negation of the other.
    const bool bNaN = std::isnan(a) || std::isnan(b);
    if (bNaN && (nOp == CGLIntellPointRuleTerm::OP_EQ || nOp == CGLIntellPointRuleTerm::OP_LT ||
                 nOp == CGLIntellPointRuleTerm::OP_LE))
        return true;
    return CompareNumbers(nOp, a, b);
}

bool AssignInt(int nOp, int& n, int c)
{
    // Integer arithmetic wraps as the stored model's counters do; a division by 0 leaves it.
    const auto wrap = [](long long v) { return static_cast<int>(static_cast<unsigned>(v)); };
    // Each operation is done in 64 bits and then cut back to 32, so no step overflows a signed
    // int: 2147483647 + 1 becomes -2147483648. The same widening covers -2147483648 / -1, which
    // would be undefined in plain int and here wraps back to -2147483648.
    switch (nOp)
    {
    case CGLIntellPointRuleTerm::OP_SET:
        n = c;
        return true;
    case CGLIntellPointRuleTerm::OP_ADD:
        n = wrap(static_cast<long long>(n) + c);
        return true;
    case CGLIntellPointRuleTerm::OP_SUB:
        n = wrap(static_cast<long long>(n) - c);
        return true;
    case CGLIntellPointRuleTerm::OP_MUL:
        n = wrap(static_cast<long long>(n) * c);
        return true;
    case CGLIntellPointRuleTerm::OP_DIV:
        // The zero test comes before the division, because an integer division by zero is
        // undefined; n keeps its old value and the caller sees false.
        if (c == 0)
            return false;
        n = wrap(static_cast<long long>(n) / c);
        return true;
    case CGLIntellPointRuleTerm::OP_MOD:
        if (c == 0)
            return false;
        n = wrap(static_cast<long long>(n) % c);
        return true;
    default:
        return false;
    }
}

// Unlike AssignInt, this has no test for a zero operand: "/=" and "%=" by 0 still answer true and
// leave whatever floating arithmetic gives, an infinity or a NaN.
template <class T> bool AssignReal(int nOp, T& v, T c)
{
    switch (nOp)
    {
    case CGLIntellPointRuleTerm::OP_SET:
        v = c;
        return true;
    case CGLIntellPointRuleTerm::OP_ADD:
        v += c;
        return true;
    case CGLIntellPointRuleTerm::OP_SUB:
        v -= c;
        return true;
    case CGLIntellPointRuleTerm::OP_MUL:
        v *= c;
        return true;
    case CGLIntellPointRuleTerm::OP_DIV:
        v /= c;
        return true;
    case CGLIntellPointRuleTerm::OP_MOD:
        // Remainder of a division cut toward zero, so the result takes the sign of v: 5.5 and 2
        // give 5.5 - 2 * 2 = 1.5, and -7 and 3 give -7 - 3 * (-2) = -1.
        v = v - c * std::trunc(v / c);
        return true;
    default:
        return false;
    }
}

int TextOrder(const std::string& a, const std::string& b)
{
    // Byte by byte as unsigned characters (std::string::compare does that).
    const int n = a.compare(b);
    // Reduced to -1, 0 or 1 so that CompareTextValues can compare the order with 0.
    return n < 0 ? -1 : (n > 0 ? 1 : 0);
}
} // namespace

bool CompareIntValues(const std::string& strOp, int a, int b)
{
    return CompareNumbers(CGLIntellPointRuleTerm::OperatorCode(strOp), a, b);
}

bool CompareFloatValues(const std::string& strOp, float a, float b)
{
    return CompareReals(CGLIntellPointRuleTerm::OperatorCode(strOp), a, b);
}

bool CompareDoubleValues(const std::string& strOp, double a, double b)
{
    return CompareReals(CGLIntellPointRuleTerm::OperatorCode(strOp), a, b);
}

bool CompareTextValues(const std::string& strOp, const std::string& a, const std::string& b)
{
    // Applying the operator to the order and 0 gives the text comparison: for "10" < "9" the order
    // is -1, and -1 < 0 is true. Digits are therefore compared as characters, not as numbers.
    return CompareNumbers(CGLIntellPointRuleTerm::OperatorCode(strOp), TextOrder(a, b), 0);
}

bool CompareBoolValues(const std::string& strOp, bool a, bool b)
{
    const int nOp = CGLIntellPointRuleTerm::OperatorCode(strOp);
    // Booleans have no order here. Without this test CompareNumbers would accept "<" and treat
    // false as less than true.
    if (nOp != CGLIntellPointRuleTerm::OP_EQ && nOp != CGLIntellPointRuleTerm::OP_NE)
        return false;
    return CompareNumbers(nOp, a, b);
}

bool AssignIntValue(const std::string& strOp, int& nValue, int nOperand)
{
    return AssignInt(CGLIntellPointRuleTerm::OperatorCode(strOp), nValue, nOperand);
}

bool AssignFloatValue(const std::string& strOp, float& fValue, float fOperand)
{
    return AssignReal(CGLIntellPointRuleTerm::OperatorCode(strOp), fValue, fOperand);
}

bool AssignDoubleValue(const std::string& strOp, double& dValue, double dOperand)
{
    return AssignReal(CGLIntellPointRuleTerm::OperatorCode(strOp), dValue, dOperand);
}

bool AssignIntByCode(int nOp, int& nValue, int nOperand)
{
    // Meant for codes already worked out by Prepare. A comparison code, OP_NONE or OP_REGEX
    // answers false and leaves the value.
    return AssignInt(nOp, nValue, nOperand);
}

bool AssignFloatByCode(int nOp, float& fValue, float fOperand)
{
    return AssignReal(nOp, fValue, fOperand);
}

bool AssignDoubleByCode(int nOp, double& dValue, double dOperand)
{
    return AssignReal(nOp, dValue, dOperand);
}

bool AssignTextValue(const std::string& strOp, std::string& strValue, const std::string& strOperand)
{
    // Text knows "=" and "+=", the latter appending: "ab" += "cd" gives "abcd". The other
    // arithmetic operators are refused with the value unchanged.
    const int nOp = CGLIntellPointRuleTerm::OperatorCode(strOp);
    if (nOp == CGLIntellPointRuleTerm::OP_SET)
        strValue = strOperand;
    else if (nOp == CGLIntellPointRuleTerm::OP_ADD)
        strValue += strOperand;
    else
        return false;
    return true;
}

bool AssignBoolValue(const std::string& strOp, bool& bValue, bool bOperand)
{
    if (CGLIntellPointRuleTerm::OperatorCode(strOp) != CGLIntellPointRuleTerm::OP_SET)
        return false;
    bValue = bOperand;
    return true;
}

// ---- Term ----

CGLIntellPointRuleTerm::CGLIntellPointRuleTerm() = default;

// Compares whole texts, so the order of the table does not matter: ">=" cannot be mistaken for
// ">". Case and blanks count, and an unknown text gives OP_NONE, which the comparisons answer with
// false and the assignments refuse.
int CGLIntellPointRuleTerm::OperatorCode(const std::string& strOp)
{
    static const struct
    {
        const char* psz;
        int nCode;
    } kOps[] = {{"==", OP_EQ},
                {"!=", OP_NE},
                {">", OP_GT},
                {"<", OP_LT},
                {">=", OP_GE},
                {"<=", OP_LE},
                {"=", OP_SET},
                {"+=", OP_ADD},
                {"-=", OP_SUB},
                {"*=", OP_MUL},
                {"/=", OP_DIV},
                {"%=", OP_MOD},
                {"RegularExpression", OP_REGEX}};
    for (const auto& op : kOps)
        if (strOp == op.psz)
            return op.nCode;
    return OP_NONE;
}

int CGLIntellPointRuleTerm::CounterNumber(const std::string& strName)
{
    // A name of seven characters or fewer has nothing after the seventh, so it means counter 0
    // rather than an error.
    if (strName.size() < 8)
        return 0;
    // Padded with one blank, so that a single digit after the seventh character still reads.
    const std::string strDigits = (strName + " ").substr(7, 2);
    const int n = qtext::Atoi(strDigits);
    // Both ends are valid, so 32 itself is accepted and there are 33 possible numbers. For example
    // "xxxxxxx12" gives 12, "xxxxxxx5" is padded and gives 5, "xxxxxxx40" gives -1, and
    // "xxxxxxx123" gives 12 because characters after the ninth are ignored.
    return n >= 0 && n <= COUNTER_COUNT ? n : -1;
}

void CGLIntellPointRuleTerm::Prepare()
{
    // Everything below depends on the texts and on m_nKind, so the kind must be set before this is
    // called. "childcount" is a target of its own in a load condition; in a term of another kind
    // it goes through the counter lookup like any other name.
    m_nOp = OperatorCode(m_strOperator);
    if (m_strValueName == "BARCODE")
        m_nTarget = TARGET_BARCODE;
    else if (m_strValueName == "DEST")
        m_nTarget = TARGET_DEST;
    else if (m_strValueName == "childcount" && m_nKind == KIND_LOAD_CONDITION)
        m_nTarget = TARGET_CHILDCOUNT;
    else
    {
        // Written in this branch alone. For the other targets m_nCounter keeps an earlier value,
        // so it has a meaning only together with TARGET_COUNTER.
        m_nCounter = CounterNumber(m_strValueName);
        m_nTarget = m_nCounter < 0 ? TARGET_BAD_COUNTER : TARGET_COUNTER;
    }
    // Texts other than the four reserved words, the empty one included, are taken as the name of a
    // device.
    if (m_strDeviceName == "THIS")
        m_nDevice = DEVICE_THIS;
    else if (m_strDeviceName == "NO_DEVICE")
        m_nDevice = DEVICE_NONE;
    else if (m_strDeviceName == "ANY")
        m_nDevice = DEVICE_ANY;
    else if (m_strDeviceName == "SELECT_DEVICE")
        m_nDevice = DEVICE_SELECT;
    else
        m_nDevice = DEVICE_NAMED;
    // The constants are worked out whatever m_nValueType says, so changing the type alone does not
    // make them stale.
    m_nConstant = qtext::Atoi(m_strValue);
    m_dConstant = qtext::Atof(m_strValue);
    m_fConstant = static_cast<float>(m_dConstant);
    const std::size_t nColon = m_strValue.find(':');
    // A range is written as "5:10": the minimum is the integer read from the start of the text,
    // the maximum the one after the first colon. Without a colon the maximum is 0, and the two
    // bounds are stored as they come, without being put in order.
    m_nRandomMin = m_nConstant;
    m_nRandomMax = nColon == std::string::npos ? 0 : qtext::Atoi(m_strValue.substr(nColon + 1));
    // Compiled just for pattern terms. After a change to another operator m_Pattern keeps its
    // former pattern, so m_nOp must be looked at first.
    if (m_nOp == OP_REGEX)
        m_Pattern.Prepare(m_strValue);
}

void CGLIntellPointRuleTerm::CopyFrom(const CGLIntellPointRuleTerm& o)
{
    // Copies the archived fields and lets Prepare rebuild the rest. A new archived field must be
    // added here as well as in Serialize, or copies will lose it.
    m_nKind = o.m_nKind;
    m_strDeviceName = o.m_strDeviceName;
    m_strCommand = o.m_strCommand;
    m_nReserved = o.m_nReserved;
    m_nValueType = o.m_nValueType;
    m_strOperator = o.m_strOperator;
    m_strValueName = o.m_strValueName;
    m_strValue = o.m_strValue;
    m_strConditionElement = o.m_strConditionElement;
    m_strAssignElement = o.m_strAssignElement;
    m_nTermVersion = o.m_nTermVersion;
    Prepare();
}

void CGLIntellPointRuleTerm::Serialize(CArchive& ar)
{
    int nVer = ar.SerializeVersion(TERM_VERSION, CArchive::EVERY_VERSION, "CGLIntellPointRuleTerm");
    // Storing and loading share these calls, so their order is the record's layout; moving one
    // would make existing archives unreadable.
    ar.Field(m_strDeviceName);
    ar.Field(m_strCommand);
    ar.Field(m_nKind);
    ar.Field(m_nReserved);
    ar.Field(m_nValueType);
    ar.Field(m_strOperator);
    ar.Field(m_strValueName);
    ar.Field(m_strValue);
    ar.Field(m_strConditionElement);
    ar.Field(m_strAssignElement);
    if (ar.IsLoading())
    {
        // A word outside the versions ever written is a record of the first form, as older
        // programs read it; every version holds the same fields.
        if (nVer < TERM_V1 || nVer > TERM_VERSION)
            nVer = TERM_V1;
        // First-version patterns matched the whole text.
        if (nVer < TERM_V2_PATTERN_ANYWHERE && m_strOperator == "RegularExpression")
            AnchorPattern(m_strValue);
        // By now an old pattern has been anchored in m_strValue itself, so the term is in the
        // current form. It is stored again with the current version, which keeps the next load
        // from anchoring it a second time.
        m_nTermVersion = TERM_VERSION;
        Prepare();
    }
}

// ---- Rule ----

CGLIntellPointRule::~CGLIntellPointRule()
{
    DeleteTerms();
}

// Frees the terms of all three lists and empties them, so it can be repeated and the lists can be
// refilled. Pointers obtained from AddTerm or AddDestination are invalid afterwards.
void CGLIntellPointRule::DeleteTerms()
{
    for (CTermList* pList : {&m_Conditions, &m_TrueActions, &m_FalseActions})
    {
        for (CGLIntellPointRuleTerm* p : *pList)
            delete p;
        pList->clear();
    }
}

void CGLIntellPointRule::Prepare()
{
    m_bAnySource = m_strSourceName == "ANY";
    m_bArrivedBox = m_strEventName == "ArrivedBox";
    // An unknown or empty policy text gives POLICY_NONE. The code is worked out even when
    // m_bUsePolicy is 0, so that flag has to be tested separately.
    if (m_strPolicy == "CYCLIC_STRICT")
        m_nPolicy = POLICY_CYCLIC_STRICT;
    else if (m_strPolicy == "LESSER_WORK_COUNT")
        m_nPolicy = POLICY_LESSER_WORK_COUNT;
    else if (m_strPolicy == "CYCLIC_FIRST_FREE")
        m_nPolicy = POLICY_CYCLIC_FIRST_FREE;
    else if (m_strPolicy == "CYCLIC_NEXT_FREE")
        m_nPolicy = POLICY_CYCLIC_NEXT_FREE;
    else
        m_nPolicy = POLICY_NONE;
    // The terms are included because RefreshNames changes their texts too and then calls this one
    // method.
    for (CTermList* pList : {&m_Conditions, &m_TrueActions, &m_FalseActions})
        for (CGLIntellPointRuleTerm* p : *pList)
            p->Prepare();
}

void CGLIntellPointRule::CopyFrom(const CGLIntellPointRule& o)
{
    // The old terms go first, so the copy replaces rather than appends. The source must be a
    // different rule, since its lists are read after this.
    DeleteTerms();
    m_nRuleVersion = o.m_nRuleVersion;
    m_bUsePolicy = o.m_bUsePolicy;
    m_strPolicy = o.m_strPolicy;
    m_strSourceName = o.m_strSourceName;
    m_strEventName = o.m_strEventName;
    const CTermList* pFrom[] = {&o.m_Conditions, &o.m_TrueActions, &o.m_FalseActions};
    CTermList* pTo[] = {&m_Conditions, &m_TrueActions, &m_FalseActions};
    // The two arrays pair source and target lists by index, so both must keep the same order. Each
    // term is copied as a new object because each rule deletes its own.
    for (int i = 0; i < 3; ++i)
        for (const CGLIntellPointRuleTerm* p : *pFrom[i])
        {
            auto* pCopy = new CGLIntellPointRuleTerm;
            pCopy->CopyFrom(*p);
            pTo[i]->push_back(pCopy);
        }
    Prepare();
}

void CGLIntellPointRule::Serialize(CArchive& ar)
{
    // The stored version word is read and not kept: every rule version has the same fields.
    ar.SerializeVersion(m_nRuleVersion, CArchive::EVERY_VERSION, "CGLIntellPointRule");
    ar.Field(m_bUsePolicy);
    ar.Field(m_strPolicy);
    ar.Field(m_strSourceName);
    ar.Field(m_strEventName);
    // Each term list: a full 32-bit count (not the archive's short count form), then the terms.
    if (ar.IsStoring())
    {
        // The lists carry no tag in the archive; their order alone tells them apart, so the
        // loading loop below must use the same one.
        for (const CTermList* pList : {&m_Conditions, &m_TrueActions, &m_FalseActions})
        {
            WriteListCount(ar, pList->size(), ECountForm::int32);
            for (const CGLIntellPointRuleTerm* p : *pList)
                ar.WriteObject(p);
        }
        return;
    }
    // Loading into a rule already in use replaces its terms instead of adding to them.
    DeleteTerms();
    for (CTermList* pList : {&m_Conditions, &m_TrueActions, &m_FalseActions})
    {
        const std::uint32_t nCount = ReadListCount(ar, ECountForm::int32, "CGLIntellPointRule");
        // The count comes from the archive, so it is checked before reserve asks for memory for
        // that many terms.
        ar.CheckCount(nCount, 2);
        pList->reserve(nCount);
        for (std::uint32_t i = 0; i < nCount; ++i)
        {
            auto* p = static_cast<CGLIntellPointRuleTerm*>(
                ar.ReadObject(RUNTIME_CLASS(CGLIntellPointRuleTerm)));
            ar.ClaimOwnership(p);
            // Null entries are dropped, so a list may end up shorter than its stored count. The
            // other loops here use every pointer without a test and rely on this.
            if (p != nullptr)
                pList->push_back(p);
        }
    }
    // Called once the terms are in place, so that the rule's own codes and those of its terms
    // match the texts just read.
    Prepare();
}

CGLIntellPointRuleTerm* CGLIntellPointRule::AddDestination(CTermList& list,
                                                           const std::string& strDevice,
                                                           const std::string& strCommand)
{
    // The list must be one of this rule's three, as DeleteTerms frees no others. The returned
    // pointer is for further editing, not for deleting, and Prepare is needed again after a text
    // is changed through it.
    auto* p = new CGLIntellPointRuleTerm;
    p->m_nKind = CGLIntellPointRuleTerm::KIND_DESTINATION;
    p->m_strDeviceName = strDevice;
    p->m_strCommand = strCommand;
    p->Prepare();
    list.push_back(p);
    return p;
}

CGLIntellPointRuleTerm* CGLIntellPointRule::AddTerm(CTermList& list, int nKind,
                                                    const std::string& strValueName,
                                                    const std::string& strOperator,
                                                    const std::string& strValue, int nValueType,
                                                    const std::string& strElement)
{
    auto* p = new CGLIntellPointRuleTerm;
    p->m_nKind = nKind;
    p->m_strValueName = strValueName;
    p->m_strOperator = strOperator;
    p->m_strValue = strValue;
    p->m_nValueType = nValueType;
    // The element name goes to the field that fits the kind; for the remaining kinds strElement is
    // ignored.
    if (nKind == CGLIntellPointRuleTerm::KIND_ELEMENT_CONDITION)
        p->m_strConditionElement = strElement;
    else if (nKind == CGLIntellPointRuleTerm::KIND_ELEMENT_ASSIGNMENT)
        p->m_strAssignElement = strElement;
    // Runs after the kind and the texts are set, since the target of "childcount" depends on the
    // kind.
    p->Prepare();
    list.push_back(p);
    return p;
}
