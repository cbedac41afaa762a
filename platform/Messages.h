#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// Message box styles: the buttons in the low four bits, an icon above them (classic values).
enum : unsigned
{
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_BUTTONMASK = 0x0F,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,
};

// The user's choice in a message box (classic values).
enum : int
{
    IDOK = 1,
    IDCANCEL = 2,
    IDYES = 6,
    IDNO = 7,
};

// Where messages for the user go. The shell shows real dialogs; tests and headless runs use a
// recorder. Texts are UTF-8; an empty caption lets the host use the program's title.
class IMessageHost
{
public:
    virtual ~IMessageHost() = default;

    // Shows a message box and returns the button chosen (IDOK, IDCANCEL, IDYES or IDNO).
    virtual int MessageBox(const std::string& strText, const std::string& strCaption,
                           unsigned nType) = 0;

    // Asks for one line of text; strValue holds the proposed text on entry and the entered text
    // on return. Returns false when the user cancels (strValue is then unchanged).
    virtual bool Prompt(const std::string& strText, const std::string& strCaption,
                        std::string& strValue) = 0;
};

// One message as a recorder saw it.
struct SRecordedMessage
{
    enum Kind
    {
        box,
        prompt,
    };
    Kind m_kind = box;
    std::string m_strText;
    std::string m_strCaption;
    unsigned m_nType = MB_OK; // boxes only
    int m_nAnswer = 0;        // the button answered; prompts: IDOK or IDCANCEL
};

// Records every message and answers without waiting. A box gets the next queued answer, else
// the default answer; a default of 0 answers the box's first button (OK or Yes). A prompt is
// answered OK with its proposed text unless a prompt answer is queued.
class CMessageRecorder : public IMessageHost
{
public:
    int MessageBox(const std::string& strText, const std::string& strCaption,
                   unsigned nType) override;
    bool Prompt(const std::string& strText, const std::string& strCaption,
                std::string& strValue) override;

    void SetDefaultAnswer(int nAnswer) { m_nDefaultAnswer = nAnswer; }
    void QueueAnswer(int nAnswer) { m_aAnswers.push_back(nAnswer); }
    void QueuePromptAnswer(bool bOk, std::string strValue);

    const std::vector<SRecordedMessage>& GetMessages() const { return m_aMessages; }
    std::size_t GetCount() const { return m_aMessages.size(); }
    // True when some recorded text contains strFragment.
    bool Contains(std::string_view strFragment) const;
    void Clear() { m_aMessages.clear(); }

private:
    struct SPromptAnswer
    {
        bool m_bOk;
        std::string m_strValue;
    };
    std::vector<SRecordedMessage> m_aMessages;
    std::deque<int> m_aAnswers;
    std::deque<SPromptAnswer> m_aPromptAnswers;
    int m_nDefaultAnswer = 0;
};

// The current message host; by default a process-wide CMessageRecorder.
IMessageHost& GetMessageHost();
// Installs a host (null restores the default recorder) and returns the one it replaces. The
// caller keeps ownership and keeps the host alive while it is installed.
IMessageHost* SetMessageHost(IMessageHost* pHost);
// The default recorder (what GetMessageHost returns when no other host is installed).
CMessageRecorder& GetDefaultMessageRecorder();

// Installs a fresh recorder for the lifetime of the object (tests), then restores the host
// that was there before.
class CScopedMessageRecorder : public CMessageRecorder
{
public:
    CScopedMessageRecorder() : m_pPrevious(SetMessageHost(this)) {}
    ~CScopedMessageRecorder() override { SetMessageHost(m_pPrevious); }
    CScopedMessageRecorder(const CScopedMessageRecorder&) = delete;
    CScopedMessageRecorder& operator=(const CScopedMessageRecorder&) = delete;

private:
    IMessageHost* m_pPrevious;
};

// Shorthands through the current host.
int ShowMessageBox(const std::string& strText, unsigned nType = MB_OK,
                   const std::string& strCaption = std::string());
int ShowMessageBox(unsigned nIdString, unsigned nType = MB_OK); // text from the string table
// The string table's text with its "%s" replaced by strInsert as plain text (never read as a
// format), or strInsert appended after a blank when the text has none.
int ShowMessageBoxWith(unsigned nIdString, const std::string& strInsert, unsigned nType = MB_OK);

// The string table: the text of a resource string id (UTF-8), empty when the id is unknown.
std::string LoadResourceString(unsigned nId);

// One entry of the string table compiled into the program (resources/StringTable.cpp holds the
// entries, sorted by id without duplicates).
struct SResourceString
{
    unsigned m_nId;
    const char* m_pszText;
};
struct SResourceStringTable
{
    const SResourceString* m_pEntries;
    std::size_t m_nCount;
};
SResourceStringTable GetResourceStringTable();
