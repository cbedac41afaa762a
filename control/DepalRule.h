#pragma once

#include "platform/ObList.h"
#include "platform/Object.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CRegexMatcher;

// One delivery line of the picking and delivery logic: a home number, product information, three
// counts and seven further texts.
class CDeliveryInfo : public CObject
{
    DECLARE_SERIAL(CDeliveryInfo)
public:
    CDeliveryInfo() { Clear(); }
    CDeliveryInfo(const CDeliveryInfo& other);
    CDeliveryInfo& operator=(const CDeliveryInfo&) = delete;

    void Serialize(CArchive& ar) override;

    void Clear();
    // The values in the order the delivery logic hands them over: texts 2 and 3, home number,
    // product information, shipping, existing and third count, then texts 1, 4, 5, 6 and 7.
    void Set(const std::string& strText2, const std::string& strText3, const std::string& strHomeNo,
             const std::string& strProductInfo, int nShipping, int nExisting, int nCount3,
             const std::string& strText1, const std::string& strText4, const std::string& strText5,
             const std::string& strText6, const std::string& strText7);
    // The same without text 7, which stays as it is.
    void Set(const std::string& strText2, const std::string& strText3, const std::string& strHomeNo,
             const std::string& strProductInfo, int nShipping, int nExisting, int nCount3,
             const std::string& strText1, const std::string& strText4, const std::string& strText5,
             const std::string& strText6);
    void Get(std::string& strText2, std::string& strText3, std::string& strHomeNo,
             std::string& strProductInfo, int& nShipping, int& nExisting, int& nCount3,
             std::string& strText1, std::string& strText4, std::string& strText5,
             std::string& strText6, std::string& strText7) const;
    void Get(std::string& strText2, std::string& strText3, std::string& strHomeNo,
             std::string& strProductInfo, int& nShipping, int& nExisting, int& nCount3,
             std::string& strText1, std::string& strText4, std::string& strText5,
             std::string& strText6) const;

    std::string m_strHomeNo;
    std::string m_strProductInfo;
    int m_nShippingCount = 0;
    int m_nExistCount = 0;
    int m_nCount3 = 0;
    std::array<std::string, 7> m_astrTexts; // texts 1 to 7
};

// A branch-rule row compiled once from its texts: what it tests and against which value.
struct SRuleRow
{
    enum Category : int
    {
        OTHER, // answered by the owner
        LOAD_INFO,
        REMAINING,
        BANK,
        BAY,
        LEVEL,
        STATIONS_DONE,
        POWER, // from here on: device categories
        LOAD_COUNT,
        SENSOR,
        FULL,
    };
    enum Item : int
    {
        ITEM_NONE,
        BAR_CODE,
        DESTINATION,
        SORTING_CODE,
        STATION,
    };
    enum Operator : int
    {
        OP_NONE,
        OP_GT,
        OP_GE,
        OP_LT,
        OP_LE,
        OP_EQ,
        OP_NE,
    };

    // Cell i, empty when the row lacks it.
    const std::string& Cell(std::size_t i) const;
    bool Compare(int nMeasured) const;
    bool MatchText(const std::string& strText) const;

    const std::vector<std::string>* m_pTexts = nullptr; // the row's cells, owned by the group
    Category m_nCategory = OTHER;
    // Load information: an Item. Device rows and stations done: 1 for the first word of cell 3
    // (on, sensor on, full on, not yet done), 2 for the second, 0 for any other text.
    int m_nItem = ITEM_NONE;
    Operator m_nOperator = OP_NONE;
    int m_nValue = 0; // the number of cell 4
    bool m_bThis = false;
    bool m_bPattern = false;
    bool m_bWidePattern = false;               // pattern rows: cell 4 holds a double-byte character
    bool m_bKeep = true;                       // false: cell 6 negates the row
    bool m_bRangeKept = false;                 // stations done: cell 4 empty
    int m_nRangeFrom = 0, m_nRangeTo = 0;      // stations done: 0, 0 when cell 4 is no range
    std::shared_ptr<CRegexMatcher> m_pMatcher; // pattern rows with a single-byte pattern
};

// A rule group: a name, an ordered list of text rows and the mode word (bit value 1: the group
// holds when any row holds; clear: when all rows hold).
class CDepalRule : public CObject
{
    DECLARE_SERIAL(CDepalRule)
public:
    CDepalRule() = default;
    ~CDepalRule() override;
    CDepalRule(const CDepalRule&) = delete;
    CDepalRule& operator=(const CDepalRule&) = delete;

    void Serialize(CArchive& ar) override;

    bool IsOrGroup() const { return (m_nMode & 1) != 0; }
    void AddRow(const std::vector<std::string>& texts);
    void RemoveAllRows();
    std::vector<std::string>& GetRowTexts(int nRow); // a change recompiles the group
    int GetRowCount() const { return static_cast<int>(m_aRows.size()); }
    // The rows as compiled from their current texts.
    const std::vector<SRuleRow>& GetCompiledRows();

    std::string m_strName;
    int m_nSetting = 1;
    int m_nMode = 1;
    int m_bDefaultLastColumn = 0;

private:
    std::vector<CStringArray*> m_aRows; // owned
    std::vector<SRuleRow> m_aCompiled;
    bool m_bCompiled = false;
};
