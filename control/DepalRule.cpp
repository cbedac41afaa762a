/*
 * Turns branch-rule rows written as text into typed tests, and stores delivery lines. A CDepalRule
 * owns the text rows and compiles them when GetCompiledRows is first asked after a change; AddRow,
 * RemoveAllRows, GetRowTexts and loading mark the compiled rows as stale. Each compiled row points
 * back at its texts, so it must not outlive them. A user of the rows picks the test by category:
 * Compare for a measured number, MatchText for a pattern.
 */
#include "control/DepalRule.h"

#include "kernel/RegexMatcher.h"
#include "kernel/TextFunctions.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CDeliveryInfo, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CDepalRule, CObject, VERSIONABLE_SCHEMA | 1)

namespace
{
// Each constant is the record version that first carries the field. A new field needs the next
// number, and DELIVERY_VERSION must then name it.
enum : int
{
    DELIVERY_V2_TEXTS = 2, // + texts 4 to 6
    DELIVERY_V3_TEXT7 = 3, // + text 7
    DELIVERY_VERSION = DELIVERY_V3_TEXT7,
};

enum : int
{
    RULE_V2_LAST_COLUMN = 2, // rows carry their pattern column
    RULE_VERSION = RULE_V2_LAST_COLUMN,
};

// The words come from the string resources, so a row matches only when written in the wording of
// the loaded resources, letter for letter.
bool IsWord(const std::string& strText, unsigned nId)
{
    return strText == LoadResourceString(nId);
}

// Category words and what they test.
struct SCategoryWord
{
    unsigned m_nId;
    SRuleRow::Category m_nCategory;
    unsigned m_nFirst, m_nSecond; // the two words of cell 3, 0 for the counting categories
};
// Searched from the top, the first match ending the search. The position of the cell 3 word gives
// m_nItem: 1 for the first id, 2 for the second.
constexpr SCategoryWord CATEGORY_WORDS[] = {
    {877, SRuleRow::LOAD_INFO, 0, 0},  {876, SRuleRow::REMAINING, 0, 0},
    {870, SRuleRow::BANK, 0, 0},       {869, SRuleRow::BAY, 0, 0},
    {868, SRuleRow::LEVEL, 0, 0},      {867, SRuleRow::STATIONS_DONE, 865, 0},
    {875, SRuleRow::POWER, 872, 871},  {824, SRuleRow::LOAD_COUNT, 0, 0},
    {864, SRuleRow::SENSOR, 863, 862}, {861, SRuleRow::FULL, 860, 859},
};

// "N-M" with N > 0, M not 0 and N <= M; anything else gives 0, 0.
void ParseRange(const std::string& strText, int& nFrom, int& nTo)
{
    nFrom = nTo = 0;
    const std::size_t nDash = strText.find('-');
    if (nDash == std::string::npos || nDash == 0 || nDash + 1 == strText.size())
        return;
    // Digits only, so "3-7" gives 3 and 7, while "3 - 7" fails on its blanks and "1-2-3" on the
    // second dash. "7-3" passes here but fails the order test below.
    auto isWhole = [](std::string_view s)
    { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; };
    const std::string_view strAll(strText);
    if (!isWhole(strAll.substr(0, nDash)) || !isWhole(strAll.substr(nDash + 1)))
        return;
    const int n = qtext::Atoi(strAll.substr(0, nDash));
    const int m = qtext::Atoi(strAll.substr(nDash + 1));
    if (n > 0 && m != 0 && n <= m)
    {
        nFrom = n;
        nTo = m;
    }
}

// A rule row's operator, blanks trimmed at both ends.
SRuleRow::Operator ParseRuleOperator(const std::string& strText)
{
    const std::string strOp = qtext::Trimmed(strText);
    constexpr std::pair<const char*, SRuleRow::Operator> OPERATORS[] = {
        {">", SRuleRow::OP_GT},  {">=", SRuleRow::OP_GE}, {"<", SRuleRow::OP_LT},
        {"<=", SRuleRow::OP_LE}, {"==", SRuleRow::OP_EQ}, {"!=", SRuleRow::OP_NE}};
    // Whole texts are compared, so ">" cannot be taken for ">=". An empty or unknown text ends as
    // OP_NONE, for which Compare is false.
    for (const auto& [psz, nOp] : OPERATORS)
        if (strOp == psz)
            return nOp;
    return SRuleRow::OP_NONE;
}

// Cell 2 names the category, and cell 3 is read both as a word and as an operator. Cell 4 is
// likewise read as a number, as "this", as a range and as a pattern. The readings are stored side
// by side; the category tells which one counts.
SRuleRow CompileRow(const std::vector<std::string>& texts)
{
    SRuleRow row;
    // Only the address is kept, so the caller must pass texts that live as long as the row, not a
    // temporary.
    row.m_pTexts = &texts;
    auto cell = [&row](std::size_t i) -> const std::string& { return row.Cell(i); };
    for (const SCategoryWord& word : CATEGORY_WORDS)
        if (IsWord(cell(2), word.m_nId))
        {
            row.m_nCategory = word.m_nCategory;
            // An id of 0 means there is no word, and the test keeps it from being looked up as a
            // string.
            if (word.m_nFirst != 0 && IsWord(cell(3), word.m_nFirst))
                row.m_nItem = 1;
            else if (word.m_nSecond != 0 && IsWord(cell(3), word.m_nSecond))
                row.m_nItem = 2;
            break;
        }
    // Here m_nItem takes values of the Item enum, so 1 means BAR_CODE, while in a SENSOR row 1
    // means the first sensor word. It can be read only together with the category.
    if (row.m_nCategory == SRuleRow::LOAD_INFO)
    {
        constexpr std::pair<unsigned, int> ITEMS[] = {{12076, SRuleRow::BAR_CODE},
                                                      {11487, SRuleRow::DESTINATION},
                                                      {874, SRuleRow::SORTING_CODE},
                                                      {873, SRuleRow::STATION}};
        for (const auto& [nId, nItem] : ITEMS)
            if (IsWord(cell(3), nId))
                row.m_nItem = nItem;
    }
    row.m_nOperator = ParseRuleOperator(cell(3));
    row.m_nValue = qtext::Atoi(cell(4));
    row.m_bThis = cell(4) == "this";
    row.m_bPattern = cell(5) == "true";
    // Only the exact text "false" negates the row; a missing cell 6 or any other text leaves it as
    // it is.
    row.m_bKeep = !(texts.size() > 6 && cell(6) == "false");
    // Tells an empty cell 4 from an unreadable range, since ParseRange gives 0, 0 for both.
    row.m_bRangeKept = cell(4).empty();
    ParseRange(cell(4), row.m_nRangeFrom, row.m_nRangeTo);
    if (row.m_bPattern && row.m_nCategory == SRuleRow::LOAD_INFO &&
        row.m_nItem != SRuleRow::STATION)
    {
        // A pattern with a double-byte character is compared whole, as every name pattern is (a
        // half-width katakana is one byte and stays an expression); an invalid one matches
        // nothing (no matcher).
        row.m_bWidePattern = HasDoubleByteChar(cell(4));
        if (!row.m_bWidePattern)
        {
            // Held by a shared pointer, so copies of a row use the same compiled expression.
            auto pMatcher = std::make_shared<CRegexMatcher>();
            if (pMatcher->Compile(cell(4).c_str()) != nullptr)
                row.m_pMatcher = std::move(pMatcher);
        }
    }
    return row;
}
} // namespace

const std::string& SRuleRow::Cell(std::size_t i) const
{
    // Static, because the function answers a reference that must stay valid after it returns.
    static const std::string strNone;
    return i < m_pTexts->size() ? (*m_pTexts)[i] : strNone;
}

// The measured number is the left operand: a row "<=" with 3 holds for 3 and not for 4. Neither
// this nor MatchText applies m_bKeep, so the negation is left to the caller.
bool SRuleRow::Compare(int nMeasured) const
{
    switch (m_nOperator)
    {
    case OP_GT:
        return nMeasured > m_nValue;
    case OP_GE:
        return nMeasured >= m_nValue;
    case OP_LT:
        return nMeasured < m_nValue;
    case OP_LE:
        return nMeasured <= m_nValue;
    case OP_EQ:
        return nMeasured == m_nValue;
    case OP_NE:
        return nMeasured != m_nValue;
    case OP_NONE:
        break;
    }
    return false;
}

bool SRuleRow::MatchText(const std::string& strText) const
{
    if (m_bWidePattern)
        return strText == Cell(4);
    // As every name pattern: a match of at least one byte anywhere in the text.
    return m_pMatcher != nullptr && m_pMatcher->FindNonEmpty(strText.c_str()) >= 0;
}

// ---- CDeliveryInfo ----

CDeliveryInfo::CDeliveryInfo(const CDeliveryInfo& other)
    : CObject(), m_strHomeNo(other.m_strHomeNo), m_strProductInfo(other.m_strProductInfo),
      m_nShippingCount(other.m_nShippingCount), m_nExistCount(other.m_nExistCount),
      m_nCount3(other.m_nCount3), m_astrTexts(other.m_astrTexts)
{
}

void CDeliveryInfo::Clear()
{
    m_strHomeNo.clear();
    m_strProductInfo.clear();
    m_nShippingCount = m_nExistCount = m_nCount3 = 0;
    for (std::string& str : m_astrTexts)
        str.clear();
}

void CDeliveryInfo::Set(const std::string& strText2, const std::string& strText3,
                        const std::string& strHomeNo, const std::string& strProductInfo,
                        int nShipping, int nExisting, int nCount3, const std::string& strText1,
                        const std::string& strText4, const std::string& strText5,
                        const std::string& strText6, const std::string& strText7)
{
    // The parameters start with texts 2 and 3, but the array is in number order from index 0, so
    // text 2 goes to index 1. Get has to mirror this order.
    m_astrTexts = {strText1, strText2, strText3, strText4, strText5, strText6, strText7};
    m_strHomeNo = strHomeNo;
    m_strProductInfo = strProductInfo;
    m_nShippingCount = nShipping;
    m_nExistCount = nExisting;
    m_nCount3 = nCount3;
}

void CDeliveryInfo::Get(std::string& strText2, std::string& strText3, std::string& strHomeNo,
                        std::string& strProductInfo, int& nShipping, int& nExisting, int& nCount3,
                        std::string& strText1, std::string& strText4, std::string& strText5,
                        std::string& strText6, std::string& strText7) const
{
    strText1 = m_astrTexts[0];
    strText2 = m_astrTexts[1];
    strText3 = m_astrTexts[2];
    strText4 = m_astrTexts[3];
    strText5 = m_astrTexts[4];
    strText6 = m_astrTexts[5];
    strText7 = m_astrTexts[6];
    strHomeNo = m_strHomeNo;
    strProductInfo = m_strProductInfo;
    nShipping = m_nShippingCount;
    nExisting = m_nExistCount;
    nCount3 = m_nCount3;
}

void CDeliveryInfo::Set(const std::string& strText2, const std::string& strText3,
                        const std::string& strHomeNo, const std::string& strProductInfo,
                        int nShipping, int nExisting, int nCount3, const std::string& strText1,
                        const std::string& strText4, const std::string& strText5,
                        const std::string& strText6)
{
    // Passing the current text 7 back in lets the full Set leave it unchanged.
    const std::string strText7 = m_astrTexts[6];
    Set(strText2, strText3, strHomeNo, strProductInfo, nShipping, nExisting, nCount3, strText1,
        strText4, strText5, strText6, strText7);
}

void CDeliveryInfo::Get(std::string& strText2, std::string& strText3, std::string& strHomeNo,
                        std::string& strProductInfo, int& nShipping, int& nExisting, int& nCount3,
                        std::string& strText1, std::string& strText4, std::string& strText5,
                        std::string& strText6) const
{
    std::string strText7;
    Get(strText2, strText3, strHomeNo, strProductInfo, nShipping, nExisting, nCount3, strText1,
        strText4, strText5, strText6, strText7);
}

void CDeliveryInfo::Serialize(CArchive& ar)
{
    // A newer record is refused: fields it adds after text 7 would be read as the next record's.
    const int nVer = ar.SerializeVersion(DELIVERY_VERSION, "CDeliveryInfo");
    // An older record lacks the later texts. After a version 1 record, texts 4 to 7 are empty
    // instead of keeping what the object held before.
    if (ar.IsLoading())
        Clear();
    ar.Field(m_strHomeNo);
    ar.Field(m_strProductInfo);
    ar.Field(m_nShippingCount);
    ar.Field(m_nExistCount);
    ar.Field(m_nCount3);
    // The order of the fields is the record layout, so a new one can only follow the last.
    for (std::size_t i = 0; i < 3; ++i)
        ar.Field(m_astrTexts[i]);
    for (std::size_t i = 3; i < 6; ++i)
        ar.Field(nVer, DELIVERY_V2_TEXTS, m_astrTexts[i]);
    ar.Field(nVer, DELIVERY_V3_TEXT7, m_astrTexts[6]);
}

// ---- CDepalRule ----

CDepalRule::~CDepalRule()
{
    RemoveAllRows();
}

void CDepalRule::AddRow(const std::vector<std::string>& texts)
{
    // The row gets its own copy of the texts in its own heap object, whose address does not move
    // when the list grows.
    auto* pRow = new CStringArray;
    pRow->m_aTexts = texts;
    m_aRows.push_back(pRow);
    m_bCompiled = false;
}

void CDepalRule::RemoveAllRows()
{
    for (CStringArray* p : m_aRows)
        delete p;
    m_aRows.clear();
    // The compiled rows point into the texts just deleted, so they must go together with them.
    m_aCompiled.clear();
    m_bCompiled = false;
}

// The rows are marked stale when the reference is handed out, not when it is written to. A change
// made through it after a later GetCompiledRows goes unnoticed, so fetch it again for each change.
// A row number outside the list throws std::out_of_range.
std::vector<std::string>& CDepalRule::GetRowTexts(int nRow)
{
    m_bCompiled = false;
    return m_aRows.at(static_cast<std::size_t>(nRow))->m_aTexts;
}

// The reference and its rows hold until the next rebuild or RemoveAllRows.
const std::vector<SRuleRow>& CDepalRule::GetCompiledRows()
{
    if (!m_bCompiled)
    {
        m_aCompiled.clear();
        m_aCompiled.reserve(m_aRows.size());
        for (const CStringArray* pRow : m_aRows)
            m_aCompiled.push_back(CompileRow(pRow->m_aTexts));
        m_bCompiled = true;
    }
    return m_aCompiled;
}

void CDepalRule::Serialize(CArchive& ar)
{
    // A newer record is refused: fields it adds after the default column would be read as the
    // next record's.
    const int nVer = ar.SerializeVersion(RULE_VERSION, "CDepalRule");
    ar.Field(m_strName);
    ar.Field(m_nSetting);
    ar.Field(m_nMode);
    if (ar.IsStoring())
        ar.WriteObjectList(m_aRows);
    else
    {
        // Loading replaces the group's rows; the old ones are deleted first because the group owns
        // them.
        RemoveAllRows();
        ar.ReadOwnedObjectList(m_aRows);
    }
    // Stored after the rows, so the column that older rows lack can be added only once this value
    // has been read.
    ar.Field(m_bDefaultLastColumn);
    if (ar.IsLoading())
    {
        for (CStringArray* pRow : m_aRows)
        {
            if (pRow == nullptr)
                throw CArchiveException(CArchiveException::generic,
                                        "The model file is damaged: a rule group holds no row.");
            // An older row of five cells, 0 to 4, gets its cell 5 here, which CompileRow reads as
            // the pattern switch.
            if (nVer < RULE_V2_LAST_COLUMN)
                pRow->m_aTexts.push_back(m_bDefaultLastColumn ? "true" : "false");
        }
        m_bCompiled = false;
    }
}
