#pragma once

#include "elements/SharedFunctions.h"
#include "platform/Object.h"

#include <string>
#include <vector>

class CArchive;
class CGLElement;
class CMessageParam;
class CGLElementParamProperty;
class CRuntimeRegistry;

// The element that owns switch positions (the programmable batch device) implements this; on any
// other element the switch terms of an expression are false and do nothing.
class CBatchSwitchOwner
{
public:
    enum : int
    {
        PREVIOUS_SWITCH = 0, // the previous-device switch
        NEXT_SWITCH = 1,     // the next-device switch
    };
    virtual ~CBatchSwitchOwner() = default;
    // strWord is "HEAD", "TAIL", "NEXT" or "PREV".
    virtual void MoveSwitch(int nSwitch, const std::string& strWord) = 0;
    virtual bool IsSwitchAtHead(int nSwitch) = 0;
    virtual bool IsSwitchAtTail(int nSwitch) = 0;
};

// Where a term's named value lives, found once and kept until the term's element or names change
// (or the owner asks again after a load, a rename or a deletion), so that an evaluation looks
// nothing up by name.
struct SBatchValueBinding
{
    enum : int
    {
        UNBOUND = 0,
        OWN_VALUE = 1, // the element's own value interface answers the name
        PROPERTY = 2,  // a plain typed property
        ITEM = 3,      // an entry of an array property (or of a member array of a group array)
        MISSING = 4,   // nothing answers: the access fails
    };
    int nKind = UNBOUND;
    const CGLElement* pBoundTo = nullptr;
    CGLElementParamProperty* pProperty = nullptr;
    int nIndex = 0;
    bool bNumber = false; // the property (or array) holds numbers: read and written without text
    // What its values are as texts: whole numbers, truth words, or decimals of 6 or 10 places;
    // the step converts by it as the text would.
    enum : int
    {
        NUMBER_NONE = 0,
        NUMBER_INT = 1,
        NUMBER_BOOL = 2,
        NUMBER_FLOAT = 3,
        NUMBER_DOUBLE = 4,
    };
    int nNumberKind = NUMBER_NONE;
    void Reset() { nKind = UNBOUND; }
};

// One branch of an expression: where the load goes, what is written on it and the colour the
// device takes.
class CBatchDeviceNextInf : public CObject
{
    DECLARE_SERIAL(CBatchDeviceNextInf)
public:
    CBatchDeviceNextInf();
    void Serialize(CArchive& ar) override;
    virtual void Init();
    // Answers whether the branch was enabled with this element as its target.
    virtual bool ForgetElement(CGLElement* pElement);
    void CopyFrom(const CBatchDeviceNextInf& source);

    std::string m_strPolicy;
    int m_bEnabled = 0;
    std::string m_strTarget = "ANY";
    CGLElement* m_pTarget = nullptr;
    std::string m_strAction;
    int m_bSetBarCode = 0;
    std::string m_strBarCode;
    int m_bSetDestination = 0;
    std::string m_strDestination;
    float m_fRed = 0.0f, m_fGreen = 0.0f, m_fBlue = 0.0f;
    int m_bSetColor = 0;
    int m_nVersion = 1;
};

// One operation of a compiled condition.
class CBatchDeviceExprObj : public CObject
{
    DECLARE_SERIAL(CBatchDeviceExprObj)
public:
    enum : int
    {
        OP_TERM = 0,
        OP_NOT_BEGIN = 1,
        OP_NOT_END = 2,
        OP_AND = 3,
        OP_AND_END = 4,
        OP_OR = 5,
        OP_OR_END = 6,
    };
    CBatchDeviceExprObj();
    void Serialize(CArchive& ar) override;
    virtual void Init();
    void CopyFrom(const CBatchDeviceExprObj& source);

    int m_nOp = 0;
    int m_nOperand = 0; // 1-based term number for OP_TERM
    int m_nVersion = 1;
};

// One condition term (a comparison) or action term (an assignment).
class CBatchDeviceExprTerm : public CObject
{
    DECLARE_SERIAL(CBatchDeviceExprTerm)
public:
    enum : int
    {
        CONNECT_END = 0,
        CONNECT_AND = 2,
        CONNECT_OR = 3,
    };
    CBatchDeviceExprTerm();
    void Serialize(CArchive& ar) override;
    virtual void Init();
    // Answers whether the valid flag changed.
    virtual bool ForgetElement(CGLElement* pElement);
    void CopyFrom(const CBatchDeviceExprTerm& source);

    static bool Evaluate(CBatchDeviceExprTerm* pTerm);
    static int Execute(CBatchDeviceExprTerm* pTerm);
    // Writes FALSE to the term's value (the end of a pulse); false when nothing took it.
    bool WriteFalse();
    // Whether the term is a pulse action (BOOL "P").
    bool IsPulse()
    {
        Prepare();
        return m_Code.nType == TYPE_BOOL && m_Code.nOp == OP_PULSE;
    }
    // Drops what was read from the type, operator, names and literal texts and where the values
    // were found: the next access reads and looks them up again. Called after a load, a copy, a
    // rename or a deletion; whoever edits the fields of a term calls it too.
    void Unbind()
    {
        m_Left.Reset();
        m_LeftWrite.Reset();
        m_Right.Reset();
        m_Code.bReady = false;
    }

    int m_bNot = 0;
    int m_bValid = 0;
    int m_nOpenBrackets = 0;
    CGLElement* m_pElement = nullptr;
    std::string m_strValueName;
    std::string m_strItemName;
    std::string m_strOperator;
    std::string m_strType;
    int m_bLiteral = 0;
    std::string m_strLiteral;
    CGLElement* m_pRightElement = nullptr;
    std::string m_strRightValueName;
    std::string m_strRightItemName;
    int m_nCloseBrackets = 0;
    std::string m_strFunction;
    int m_nMidStart = 0;
    int m_nMidCount = 0;
    int m_nConnector = 0;
    int m_bPending = 0;
    int m_nVersion = 1;

    enum : int
    {
        TYPE_NONE,
        TYPE_INTEGER,
        TYPE_FLOAT,
        TYPE_DOUBLE,
        TYPE_STRING,
        TYPE_BOOL,
        TYPE_COMMAND,
    };
    enum : int
    {
        OP_NONE,
        OP_EQ, // "=="
        OP_NE,
        OP_GT,
        OP_GE,
        OP_LT,
        OP_LE,
        OP_REGEXP,
        OP_IS_HEAD,
        OP_IS_TAIL,
        OP_ASSIGN, // "="
        OP_ADD,
        OP_SUB,
        OP_MUL,
        OP_DIV,
        OP_MOD,
        OP_PULSE,
        OP_HEAD,
        OP_TAIL,
        OP_NEXT,
        OP_PREV,
    };

private:
    // The texts of the term read once: the step compares and computes with these and with the
    // numbers of the values, and makes texts only for text values.
    struct SCode
    {
        bool bReady = false;
        int nType = TYPE_NONE;
        int nOp = OP_NONE;
        int nSwitch = -1;      // the switch the value name names, -1 none
        bool bReset = false;   // a command term naming "RESET"
        double dLiteral = 0.0; // the literal read as the term's type
    };
    void Prepare()
    {
        if (!m_Code.bReady)
            Decode();
    }
    void Decode();
    bool ReadLeft(CMessageParam& param);
    bool ReadRight(CMessageParam& param);
    bool WriteLeft(CMessageParam& param);
    // 1: the number was read or written; 0: the access fails; -1: the value is a text.
    int ReadLeftNumber(double& dValue);
    int ReadRightNumber(double& dValue);
    int WriteLeftNumber(double dValue);
    bool EvaluateText();
    int ExecuteText();

    SCode m_Code;
    SBatchValueBinding m_Left;
    // Where a write of the left value goes: the element's own value interface when it takes the
    // name (found by the first write), else the typed property; an element may answer a name for
    // reading and not for writing, or the other way round.
    SBatchValueBinding m_LeftWrite;
    SBatchValueBinding m_Right;
    CNamePattern m_Pattern; // the "REGEXP" pattern, compiled once per text
};

// One rule of a batch device: event and filters, condition, and the two branches with their
// action lists.
class CBatchDeviceExpr : public CObject
{
    DECLARE_SERIAL(CBatchDeviceExpr)
public:
    // The compiler's stack of marks holds at most this many.
    static constexpr int MAX_MARKS = 300;

    CBatchDeviceExpr();
    ~CBatchDeviceExpr() override;
    CBatchDeviceExpr(const CBatchDeviceExpr&) = delete;
    CBatchDeviceExpr& operator=(const CBatchDeviceExpr&) = delete;

    void Serialize(CArchive& ar) override;
    virtual void Init();
    virtual void AddOp(int nOp, int nOperand);
    virtual bool ForgetElement(CGLElement* pElement);

    // 0 on success; else the number of the term at fault, with the message set.
    int Compile(std::string& strMessage);
    bool HasCondition() const { return !m_listProgram.empty(); }
    bool EvaluateCondition();
    void CopyFrom(const CBatchDeviceExpr& source);
    // Every term looks its values up again at its next access, and the rule reads its texts
    // (event, source, targets, policies, actions) again; whoever edits a rule calls it.
    void UnbindTerms();

    // The rule's texts that routing tests, read once.
    enum : int
    {
        TARGET_NAMED = 0, // a named device (the branch's element)
        TARGET_ANY = 1,
        TARGET_SELECT = 2, // "SELECT_DEVICE": chosen by the policy
        TARGET_NONE = 3,   // "NO_DEVICE"
        POLICY_NONE = 0,
        POLICY_CYCLIC = 1, // "CYCLIC_STRICT" and "CYCLIC_NEXT_FREE"
        POLICY_FIRST = 2,  // "CYCLIC_FIRST_FREE"
        POLICY_LESSER_WORK = 3,
        ACTION_NONE = 0,
        ACTION_ADD_BOX = 1,
        ACTION_DELETE_BOX = 2,
    };
    struct SBranchCode
    {
        int nTarget = TARGET_NAMED;
        int nPolicy = POLICY_NONE;
        int nAction = ACTION_NONE;
    };
    struct SRouteCode
    {
        bool bReady = false;
        bool bArrivedBox = false; // the event is "ArrivedBox"
        bool bAnySource = false;  // the source name is "ANY"
        SBranchCode branch[2];    // [0] the false branch, [1] the true one
    };
    const SRouteCode& GetRouteCode()
    {
        if (!m_RouteCode.bReady)
            DecodeRoute();
        return m_RouteCode;
    }
    // Calls f on every element the expression refers to (null ones included).
    template <class F> void ForEachReference(F f) const
    {
        f(m_pSourceElement);
        f(m_TrueBranch.m_pTarget);
        f(m_FalseBranch.m_pTarget);
        for (const auto* pList : {&m_listCondition, &m_listTrueActions, &m_listFalseActions})
            for (const CBatchDeviceExprTerm* p : *pList)
            {
                f(p->m_pElement);
                f(p->m_pRightElement);
            }
    }

    std::string m_strName;
    int m_bEvent = 0;
    std::string m_strEventName;
    std::string m_strSourceName = "ANY";
    CGLElement* m_pSourceElement = nullptr;
    int m_bBarCodeFilter = 0;
    int m_bBarCodePattern = 0;
    std::string m_strBarCodeFilter;
    int m_bDestinationFilter = 0;
    int m_bDestinationPattern = 0;
    std::string m_strDestinationFilter;
    CBatchDeviceNextInf m_TrueBranch;
    CBatchDeviceNextInf m_FalseBranch;
    std::vector<CBatchDeviceExprTerm*> m_listCondition;    // owned
    std::vector<CBatchDeviceExprTerm*> m_listTrueActions;  // owned
    std::vector<CBatchDeviceExprTerm*> m_listFalseActions; // owned
    std::vector<CBatchDeviceExprObj*> m_listProgram;       // owned
    int m_nVersion = 2;
    // The two filter patterns, compiled once per text (caches, not stored).
    CNamePattern m_BarCodeMatcher;
    CNamePattern m_DestinationMatcher;

private:
    void DeleteLists();
    void DecodeRoute();

    SRouteCode m_RouteCode; // read from the texts above (a cache)
};

void RegisterBatchExprClasses(CRuntimeRegistry& reg);

// Compiler messages.
extern const char* const BATCH_MSG_NO_OPEN_BRACKET;
extern const char* const BATCH_MSG_NO_CLOSE_BRACKET;
extern const char* const BATCH_MSG_BRACKET_OR_CONNECTOR;
