#pragma once

#include "elements/GLElement.h"
#include "platform/ObList.h"
#include "workers/ParametersOfILM.h"

#include <array>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CManFloorMoveManager;
class CMessage;
class CObList;

// The instruction-list worker. It reads the arguments of its instruction lines, literal or
// naming a variable ("@name" of its own table, "%name" of the document's global one), writes
// results into the variables the lines name, keeps the condition flag the control-flow
// commands test, and takes answers to its requests into queued variable names. Devices that
// halt a worker (a stock waiting for a report or for an empty pallet to leave) wake it through
// ReturnToIdle and ResumeFromReport.
class CGLInstructionListMan : public CGLElement
{
public:
    using CLineList = std::list<std::unique_ptr<CMessage>>;

    CGLInstructionListMan();
    ~CGLInstructionListMan() override;

    // Ends the worker's current activity and makes it idle; 1.
    virtual int ReturnToIdle();
    // Wakes a worker halted for a report with the report's text; 1.
    virtual int ResumeFromReport(const std::string& strReport);
    // Wakes a worker waiting at a movable stock (the aisle opened or was released); the worker
    // engine replans its walk through the stock. Both arguments are for the log only.
    virtual int ContinueAfterPassage(const std::string& strText, int nValue);
    // What the last passage call said ("OPEN_DOOR", "RELEASE_STOCK"); empty before any.
    const std::string& GetPassageText() const { return m_strPassageText; }

    // Empties the memo, the memory queues and the pre-picking settings and clears the
    // condition flags.
    int ResetForRun() override;
    // The worker's own memo (single values of its memory): mode 0 reads, 1 writes (not under an
    // empty key), 2 removes (an empty key empties it).
    bool GetAttributeValue(int nMode, const std::string& strKey, std::string& strValue) override;
    // Queues of texts by key, independent of the memo's single values.
    std::deque<std::string>* FindMemoryQueue(const std::string& strKey);
    std::deque<std::string>& GetMemoryQueue(const std::string& strKey); // made when missing
    void RemoveMemoryQueue(const std::string& strKey); // an empty key removes every queue

    // The worker's texts by index (0 .. STATUS_TEXT_COUNT - 1); other indexes read "" and
    // write nothing.
    enum : int
    {
        STATUS_TEXT_COUNT = 70,
        TEXT_WORK_COUNTS = 17,
        TEXT_WORK_VALUES = 18,
        TEXT_PREPICK_BARCODE = 21,
        TEXT_PREPICK_DESTINATION = 22,
        TEXT_PREPICK_SORTING = 23,
        TEXT_PREPICK_KEY = 24,
        TEXT_ORDER_ID = 38,
        TEXT_PREPICK_MEMO_KEY = 41,
        TEXT_PREPICK_MEMO_VALUE = 42,
        TEXT_TARGET_DEVICE = 44,
        TEXT_FLOOR = 50,
    };
    const std::string& GetStatusText(int nIndex) const;
    void SetStatusText(int nIndex, std::string strText);
    // Bit 1 of the work-flags word: picked loads take the pre-picking texts 21 to 24.
    enum : unsigned
    {
        WORK_FLAG_PREPICKING = 1,
    };
    unsigned GetWorkFlags() const { return m_nWorkFlags; }
    void SetWorkFlags(unsigned nFlags) { m_nWorkFlags = nFlags; }

    // Shows the worker's one variables window, made on first use, with the values of the
    // moment. False when a window was wanted and could not be made; a program without windows
    // (a headless run) shows nothing and answers true.
    bool ShowVariablesDialog();
    // The lines of the variables window: " *** parameters at Global ***" and the global
    // variables, " *** parameters at NAME ***" and the worker's; sorted, so the two headers
    // (which begin with a blank) come first. A list variable reads "(list of CLASS)" with its
    // first element's class (no line for an empty list), another object "(object of CLASS)".
    std::vector<std::string> DescribeVariables();
    // The window the program's views make for a worker; installed by the views.
    class IVariablesWindow
    {
    public:
        virtual ~IVariablesWindow() = default;
        virtual void ShowAndRefresh() = 0;
    };
    using VariablesWindowFactory = std::unique_ptr<IVariablesWindow> (*)(CGLInstructionListMan&);
    static void SetVariablesWindowFactory(VariablesWindowFactory factory);
    // The document's commands on a selected worker (33943: show its variables window).
    static void RegisterCommands();
    IVariablesWindow* GetVariablesWindow() const { return m_pVariablesWindow.get(); }

    // Arguments: the parameter's text, or with nPart >= 0 its nPart-th "."-separated part; a
    // part that names a variable gives the variable's value, a literal the whole text. Absent
    // parameters and variables read as "", 0, FALSE and 0.0. The typed getters always take a
    // part (a negative nPart counts as 0).
    static std::string GetDottedPart(std::string_view strText, int nPart);
    std::string GetArgString(const CMessage& line, std::string_view strName, int nPart = -1);
    int GetArgInt(const CMessage& line, std::string_view strName, int nPart = 0);
    bool GetArgBool(const CMessage& line, std::string_view strName, int nPart = 0);
    float GetArgFloat(const CMessage& line, std::string_view strName, int nPart = 0);
    // True with the variable name in strOut when the argument's part names a variable; else
    // false and strOut unchanged.
    bool GetVariableArgName(const CMessage& line, std::string_view strName, std::string& strOut,
                            int nPart = 0);
    // A variable's value for a "@" or "%" text, else the text itself.
    void ResolveValueText(std::string_view strText, std::string& strOut);

    // Results: written into the variable named by the argument's first part; an argument that
    // is empty or a literal writes nothing.
    void SetStringVariable(const CMessage& line, std::string_view strName,
                           std::string_view strValue);
    void SetIntVariable(const CMessage& line, std::string_view strName, int nValue);
    void SetFloatVariable(const CMessage& line, std::string_view strName, float fValue);
    void SetBoolVariable(const CMessage& line, std::string_view strName, bool bValue);
    // The worker's own table holds the object under the name as given; 1.
    int SetListVariable(std::string_view strVarName, CObject* pObject);

    // The condition flag: a test stores its result, inverted once after SetNotFlag.
    void SetConditionResult(bool bResult);
    bool GetConditionResult() const { return (m_nConditionFlags & CONDITION_RESULT) != 0; }
    void SetNotFlag(bool bNot)
    {
        m_nConditionFlags =
            bNot ? m_nConditionFlags | CONDITION_NOT : m_nConditionFlags & ~CONDITION_NOT;
    }

    // Answers to a request: the request queues the names of the variables that receive the
    // answer's values, in order, and remembers the element it asked. Only that element's
    // answers are taken; a value for which no name is queued is dropped. Each answer makes the
    // worker idle. The location answers convert the code into a device and a location (two
    // more names); a failed conversion drops those two names and answers false.
    void QueueAnswerNames(const std::string& strQueried, const std::vector<std::string>& names);
    bool ReceiveEntryLocation(CGLElement* pFrom, const std::string& strCode);
    bool ReceiveEntryLocation2(CGLElement* pFrom, const std::string& strCode);
    bool ReceivePickingLocation(CGLElement* pFrom, const std::string& strCode,
                                const CObject& pickingInfo, bool bFlag);
    bool ReceiveShippingLocation(CGLElement* pFrom, const std::string& strCode, bool bFlag);
    bool ReceivePickingLocationList(CGLElement* pFrom, const std::string& strCode,
                                    const CObList& pickingInfos, bool bFlag);
    bool ReceivePickingList(CGLElement* pFrom, const CObList& pickingInfos, int nCount);
    bool ReceivePickingList2(CGLElement* pFrom, const CObList& pickingInfos);
    bool ReceiveDeliveryList(CGLElement* pFrom, const CObList& deliveryInfos, bool bFlag);
    bool ReceiveLabelList(CGLElement* pFrom, const CObList& labels);
    bool ReceiveTextAndPickingList(CGLElement* pFrom, const std::string& strText,
                                   const CObList& pickingInfos);
    bool ReceiveText(CGLElement* pFrom, const std::string& strText);

    // The target of a line's "Device" and "Location" (a stock's cell where the location names
    // one): false when they do not resolve (reported by the resolver). The element (possibly
    // none) becomes the target device, the "Floor" argument status text 50 and the name status
    // text 44; an empty location reads "00-00-00"; the worker's state becomes 1 (go there).
    bool ResolveDeviceOnFloor(const CMessage& line, CGLElement*& pDevice, std::string& strDevice,
                              std::string& strLocation, int nSearch);
    // The floor index of a lifter floor text: its leading number less 1 ("2F" is 1, "10F" 9).
    static int LifterFloorIndex(const std::string& strFloor);
    CGLElement* GetTargetDevice() const { return m_pTargetDevice; }
    void OnElementDeleted(CGLElement* pGone) override;

    // Handling at a device. Workers of forms 0, 20 and 21 take no handling time.
    enum : int
    {
        STATE_GO_TO_TARGET = 1,
        STATE_HANDLING = 4,
        STATE_HANDLED = 8,
    };
    int GetWorkState() const { return m_nWorkState; }
    bool HasHandlingTime();
    // The timers of the handling (kind 2, before the work) and waiting (kind 1, after it)
    // phases; a run takes what it needs of fTime and leaves the rest there, true when over.
    void StartWorkTimer(int nKind, float fSeconds);
    bool RunWorkTimer(float& fTime);
    // 0 while the handling timer runs; else the carried pieces, kept as the handled count, and
    // the state becomes 4.
    int FinishHandlingPhase(float& fTime);
    // The state becomes 8 once the waiting timer has run out (at once without handling time).
    void FinishWaitingPhase(float& fTime);
    int GetHandledCount() const { return m_nHandledCount; }

    // The load the worker is handling: the head of its work list, else of its second work
    // list; none when both are empty.
    CGLElement* GetCurrentWork();

    // The worker's own variables, linked to its document's global table.
    CParametersOfILM& GetVariables();
    // The lines of the current job still to run, the next one first. Control-flow commands
    // rewrite it.
    CLineList& GetPendingLines() { return m_PendingLines; }

    // ---- Floor moves ----
    // The ways between floors the job declared; kept until the run is reset.
    CManFloorMoveManager& GetFloorMoveManager() { return *m_pFloorMoves; }
    // While on, walk targets are the worker's own place, so no floor move is made.
    bool IsFixedPosition() const { return m_bFixedPosition; }
    void SetFixedPosition(bool b) { m_bFixedPosition = b; }
    // The one-shot special status "no_error".
    bool HasNoErrorStatus() const { return m_bNoErrorStatus; }
    void SetNoErrorStatus(bool b) { m_bNoErrorStatus = b; }
    // The line a floor move put off; it is among the pending lines, not the worker's own.
    const CMessage* GetPostponedLine() const { return m_pPostponedLine; }
    void SetPostponedLine(const CMessage* p) { m_pPostponedLine = p; }

private:
    enum : int
    {
        CONDITION_RESULT = 1,
        CONDITION_NOT = 2,
    };

    bool AcceptsAnswerFrom(CGLElement* pFrom);
    bool TakeAnswerName(std::string& strName);
    void AnswerText(const std::string& strText);
    void AnswerBool(bool b);
    void AnswerObject(CObject* pObject); // owned by the variable, or deleted when no name
    bool AnswerLocation(const std::string& strCode, const char* pszKind);
    CObList* CopyPickingInfos(const CObList& pickingInfos);
    bool FinishAnswer(bool bResult);

    CParametersOfILM m_Variables;
    CLineList m_PendingLines;
    CInsertionOrderedMap<std::string> m_Memo;
    std::map<std::string, std::deque<std::string>> m_MemoryQueues;
    std::array<std::string, STATUS_TEXT_COUNT> m_aStatusTexts;
    unsigned m_nWorkFlags = 0;
    CGLElement* m_pTargetDevice = nullptr;
    int m_nWorkState = 0;
    int m_nHandledCount = 0;
    int m_nTimerKinds = 0; // bit 1 after the work, bit 2 before it
    float m_fTimerElapsed = 0.0f, m_fTimerDuration = 0.0f;
    std::unique_ptr<IVariablesWindow> m_pVariablesWindow;
    int m_nConditionFlags = 0;
    std::deque<std::string> m_AnswerNames;
    std::string m_strAnswerSource; // the element the queued names wait for
    // Floor moves
    std::unique_ptr<CManFloorMoveManager> m_pFloorMoves;
    bool m_bFixedPosition = false;
    bool m_bNoErrorStatus = false;
    const CMessage* m_pPostponedLine = nullptr;
    std::string m_strPassageText; // the last passage call
};
