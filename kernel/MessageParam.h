#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CArchive;
class CMessage;

// A position in one of the message's tables or lists: 0 when there is nothing (more) to visit.
using MessagePos = std::size_t;

// One typed value of a message, held as text with a type word. Numbers are formatted when
// set and parsed when read, so "changed" means the formatted text changed.
class CMessageParam
{
public:
    CMessageParam();
    virtual ~CMessageParam();
    virtual void Serialize(CArchive& ar); // inline record, no class tag
    virtual void Init();

    CMessageParam(const CMessageParam&) = delete;
    CMessageParam& operator=(const CMessageParam&) = delete;

    // The type words.
    static constexpr const char* TYPE_STRING = "STRING";
    static constexpr const char* TYPE_INTEGER = "INTEGER";
    static constexpr const char* TYPE_FLOAT = "FLOAT";
    static constexpr const char* TYPE_DOUBLE = "DOUBLE";
    static constexpr const char* TYPE_BOOL = "BOOL";
    static constexpr const char* TYPE_VARIABLE = "VARIABLE";
    static constexpr const char* TYPE_LIST = "LIST";
    static constexpr const char* TYPE_SUBMESSAGE = "SUBMESSAGE";

    const std::string& GetType() const { return m_strType; }
    int SetType(std::string_view strType); // TRUE only for one of the eight type words

    // Readers ignore the type word: an INTEGER read of "12abc" is 12.
    int GetBool() const; // TRUE exactly for the text "TRUE"
    int GetInt() const;
    double GetDouble() const;
    const std::string& GetString() const { return m_strValue; }

    void SetInt(int n);     // "%d"
    void SetFloat(float f); // "%f"
    // What a FLOAT value set to f reads as (GetDouble, taken as a float): f to six decimals, ties
    // to even, as its text holds it; a value that is no finite number reads as 0. Lets an owner
    // that keeps the value beside the message step it as the text would, without the text.
    static float FloatAsRead(float f);
    void SetDouble(double d); // "%.10f"
    void SetString(std::string_view str);
    void SetBool(int b); // "TRUE"/"FALSE"; leaves the changed flag
    void SetVariable();  // type only

    int IsChanged() const { return m_bChanged; }

    // List items: the list owns them; they keep insertion order.
    int AddListItem(std::string_view strItemName, CMessageParam* pItem); // takes pItem
    int GetListCount() const { return static_cast<int>(m_aItems.size()); }
    MessagePos GetFirstItemPosition() const { return m_aItems.empty() ? 0 : 1; }
    CMessageParam* GetNextItem(MessagePos& pos) const;
    const std::string& GetItemName() const { return m_strItemName; }
    void SetItemName(std::string_view strName) { m_strItemName = strName; }

    // A sub-message is held as its text form. False (and an empty value) when the message
    // is too large for the text form.
    bool SetSubMessage(const CMessage* pMessage);
    // A new message built from the text, or null unless the type is SUBMESSAGE.
    std::unique_ptr<CMessage> GetSubMessage() const;

    // Deep copy of value, item name, type and items (appended); the changed flag stays.
    void CopyFrom(const CMessageParam& source);

    // Text form: "%2d" type code and the value (lists: items with their names).
    std::string ToText() const;                 // empty when a piece is too long
    bool AppendText(std::string& strOut) const; // false when a piece is too long
    int FromText(std::string_view strText);     // FALSE only for an unknown type code
    // The same inside a text form that its writer or reader has taken into code-page bytes
    // (bCodePage) or keeps in its own.
    bool AppendTextIn(std::string& strOut, bool bCodePage) const;
    int FromTextIn(std::string_view strText, bool bCodePage);

    // Where an element's class found the value last read into this parameter: the class, and
    // the property that answered, or none and the name (up to 15 characters) none answered.
    // Kept by the class's property reader, so that a value read every sub-step (a subscription's)
    // is not looked for by name each time; the reader checks it against the class and the name
    // it is asked for. Neither copied nor saved.
    struct SReadSource
    {
        static constexpr std::size_t NAME_SIZE = 15;
        const void* pClass = nullptr;
        const void* pProperty = nullptr;
        std::size_t nName = 0;
        char aName[NAME_SIZE] = {};
    };
    SReadSource& ReadSource() { return m_ReadSource; }

private:
    void AssignText(std::string_view strNew); // sets the value and the changed flag
    void SerializeAt(CArchive& ar, int nDepth);
    int FromTextAt(std::string_view strText, int nDepth, bool bCodePage);

    std::string m_strValue;
    int m_bChanged = 0;
    std::string m_strItemName;
    std::string m_strType;
    std::vector<std::unique_ptr<CMessageParam>> m_aItems;
    int m_nVersion = 1;
    SReadSource m_ReadSource;
};

// Shared helpers of the text form (fixed-width decimal length fields).
namespace msgtext
{
// Appends "%*d"; false when the number needs more than nWidth characters.
bool AppendField(std::string& strOut, long long nValue, int nWidth);
// Reserves a field of nWidth characters, to be filled by FillField once the piece is written.
std::size_t ReserveField(std::string& strOut, int nWidth);
bool FillField(std::string& strOut, std::size_t nAt, long long nValue, int nWidth);
// Reads a field as a decimal integer (leading blanks skipped, optional sign); 0 without digits.
long long ReadField(std::string_view strText, std::size_t nAt, int nWidth);

// The lengths of the text form count the bytes the text has in its code page, as model files and
// other readers of the form count them. A text beyond ASCII that the code page holds exactly is
// therefore read and written in those bytes (strBytes); any other text in its own bytes.
bool InCodePage(std::string_view strText, std::string& strBytes);
// A piece of the form into a field, and a field into the form, in the form's bytes.
void AssignPiece(std::string& strField, std::string_view piece, bool bCodePage);
void AppendBytes(std::string& strOut, std::string_view strText, bool bCodePage);
// Replaces what strOut holds from nAt on by the form written in code-page bytes.
void ReplaceFromCodePage(std::string& strOut, std::size_t nAt, const std::string& strForm);

// Runs write(strOut, bCodePage), which appends a text form, in the text's own bytes and, when the
// form it gave is held by the code page, again in code-page bytes.
template <class FWrite> bool WriteForm(std::string& strOut, FWrite&& write)
{
    const std::size_t nAt = strOut.size();
    if (!write(strOut, false))
        return false;
    std::string strBytes;
    if (!InCodePage(std::string_view(strOut).substr(nAt), strBytes))
        return true;
    std::string strForm;
    if (!write(strForm, true))
        return false;
    ReplaceFromCodePage(strOut, nAt, strForm);
    return true;
}
// Runs read(text, bCodePage) on the text in the bytes its lengths count.
template <class FRead> int ReadForm(std::string_view strText, FRead&& read)
{
    std::string strBytes;
    if (InCodePage(strText, strBytes))
        return read(std::string_view(strBytes), true);
    return read(strText, false);
}
} // namespace msgtext
