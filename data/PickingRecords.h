#pragma once

#include "platform/ObList.h"
#include "platform/Object.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// Picking work as job managers, workers and the pattern catalogue hand it on: picking lines,
// picking patterns with their selection sections, and the result and return of one pick.

// One picking line.
class CQoremuDoc;

class CPickingInfo : public CObject
{
    DECLARE_SERIAL(CPickingInfo)
public:
    void Serialize(CArchive& ar) override;
    virtual void Clear(); // texts empty, counts 0
    // Location, product code, picking, stock and outer count, case ID. Repacking reads a line
    // with GetBasic; SetBasic and GetAll are the record's interface that nothing calls yet.
    virtual void SetBasic(const std::string& strLocation, const std::string& strProductCode,
                          int nPickingCount, int nStockCount, int nOuterCount,
                          const std::string& strCaseID);
    virtual void GetBasic(std::string& strLocation, std::string& strProductCode, int& nPickingCount,
                          int& nStockCount, int& nOuterCount, std::string& strCaseID) const;
    // Sets the field named strField ("LOCATION", "SYOUHIN_CODE", ...), or every field for "ALL"
    // or an empty name, from the fourteen values in field order.
    virtual void SetFields(const std::string& strField, const CPickingInfo& values);
    // All fourteen fields in their order.
    virtual void GetAll(std::string& strLocation, std::string& strProductCode, int& nPickingCount,
                        int& nStockCount, int& nOuterCount, std::string& strCaseID,
                        std::string& strDestBarCode, std::string& strDestDevice,
                        std::string& strDestLocation, int& nPickingTime, std::string& strKubun1,
                        std::string& strKubun2, std::string& strKubun3,
                        std::string& strShiwakeCode) const;

    std::string m_strLocation, m_strProductCode;
    std::int32_t m_nPickingCount = 0, m_nStockCount = 0, m_nOuterCount = 0;
    std::string m_strCaseID, m_strDestBarCode, m_strDestDevice, m_strDestLocation;
    std::int32_t m_nPickingTime = 0;
    std::string m_strKubun1, m_strKubun2, m_strKubun3, m_strShiwakeCode;
    std::int32_t m_nVersion = 4;
};

// One of the ten selection sections of a picking pattern.
class CPickingPatternSectionInfo : public CObject
{
    DECLARE_SERIAL(CPickingPatternSectionInfo)
public:
    void Serialize(CArchive& ar) override;
    void Clear();

    bool HasKeys() const { return m_nPrimaryKey != 0 || m_nSecondaryKey != 0; }
    bool HasOnlyPrimaryKey() const { return m_nPrimaryKey != 0 && m_nSecondaryKey == 0; }
    bool HasSecondaryKey() const { return m_nSecondaryKey != 0; }
    bool HasStage2() const { return m_nStage2 != 0; }
    bool HasStage4() const { return m_nStage4 != 0; }
    // The 1-based column that selector nWhich (1 primary, 2 secondary) picks from the pattern's
    // column positions, or -1; nFlag is 1 for the order-location columns, else 0.
    int SelectColumn(int nWhich, const std::int32_t (&anColumnPos)[15], int& nFlag) const;

    std::int32_t m_nPrimaryKey = 0, m_nSecondaryKey = 0, m_nStage2 = 0, m_nStage3 = 0,
                 m_nStage4 = 0;
    std::int32_t m_nVersion = 1;
};

// Where each logical field of a picking record row stands, and how rows are selected.
class CPickingPatternInfo : public CObject
{
    DECLARE_SERIAL(CPickingPatternInfo)
public:
    static constexpr int LOGICAL_COLUMNS = 28;
    using ColumnTable = std::array<int, LOGICAL_COLUMNS>;

    CPickingPatternInfo() { Clear(); }
    CPickingPatternInfo(const CPickingPatternInfo& other) : CObject() { CopyFrom(other); }
    CPickingPatternInfo& operator=(const CPickingPatternInfo&) = delete;

    void Serialize(CArchive& ar) override;
    void Clear(); // the defaults; the sections stay
    void CopyFrom(const CPickingPatternInfo& other);

    // The sources hand a batch's keys out again and again while this is 1: the repeat flag is the
    // first flag word, the one every record version holds.
    bool Repeats() const { return m_bPatternFlag == 1; }

    std::int32_t m_bPatternFlag = 0;
    std::string m_strPatternName, m_strPatternText;
    std::int32_t m_nPatternMode[6] = {};
    std::int32_t m_nColumnPos[15] = {};
    std::int32_t m_nDataColumnCount = 18;
    std::int32_t m_bPatternFlag2 = 0;
    CPickingPatternSectionInfo m_Sections[10];
    std::int32_t m_nVersion = 2;
};

// The physical column of each of the 28 logical columns of a row: the identity without a
// pattern, else the pattern's positions and the columns behind its data columns.
CPickingPatternInfo::ColumnTable BuildPickingColumnMap(const CPickingPatternInfo* pPattern);

// A pattern can be used when every one of its column numbers lies in the record rows that
// are made with it (1 to its data-column count + 10); otherwise the reason.
bool IsPickingPatternUsable(const CPickingPatternInfo& pattern, std::string& strReason);

// A column map can be used when each of its entries is a column that the record rows of a
// usable pattern can have.
bool IsPickingColumnMapUsable(const CPickingPatternInfo::ColumnTable& columns);

// The pattern of that name from the model's picking-pattern catalogues (the first, in model
// order, that has it) copied into pattern, made when there is none; with no such pattern, or
// one that cannot be used (traced), the pattern is deleted. Then the column map is built from
// what pattern holds.
void LoadPickingPattern(const std::string& strName, std::unique_ptr<CPickingPatternInfo>& pattern,
                        CPickingPatternInfo::ColumnTable& columns, CQoremuDoc* pDocument);

// The result of one pick. Its fields are public and filled where the pick is made.
class CPickingResultInfo : public CObject
{
    DECLARE_SERIAL(CPickingResultInfo)
public:
    void Serialize(CArchive& ar) override;
    virtual void Clear(); // texts empty, integers 0
    // Text 1, text 2, integer 2, integer 1, integer 3, integer 4, text 3.
    virtual void Set(const std::string& strText1, const std::string& strText2, int nValue2,
                     int nValue1, int nValue3, int nValue4, const std::string& strText3);
    virtual void Get(std::string& strText1, std::string& strText2, int& nValue2, int& nValue1,
                     int& nValue3, int& nValue4, std::string& strText3) const;

    std::string m_strText1, m_strText2;
    std::int32_t m_nValue1 = 0, m_nValue2 = 0, m_nValue3 = 0, m_nValue4 = 0;
    std::string m_strText3;
    std::int32_t m_nVersion = 1;
};

// The return that follows a pick with return: text 1 the product code, text 2 the destination.
class CPickingReturnInfo : public CObject
{
    DECLARE_SERIAL(CPickingReturnInfo)
public:
    void Serialize(CArchive& ar) override;
    virtual void Clear(); // texts empty, integers 0
    // The return of a pick: the device and location it is returned at, the source's bar code,
    // the product, the pieces in the last case and the pieces in excess.
    virtual void Set(const std::string& strDevice, const std::string& strLocation,
                     const std::string& strBarCode, const std::string& strProduct, int nPieces,
                     int nExcess);
    // The same six, in the same order.
    virtual void Get(std::string& strDevice, std::string& strLocation, std::string& strBarCode,
                     std::string& strProduct, int& nPieces, int& nExcess) const;

    std::string m_strText1, m_strText2, m_strText3, m_strText4;
    std::int32_t m_nValue1 = 0, m_nValue2 = 0;
    std::int32_t m_nVersion = 1;
};

// One line of a picking data list: fifteen texts, of which the record keeps the first thirteen.
class CHikiDataListEntry : public CObject
{
    DECLARE_SERIAL(CHikiDataListEntry)
public:
    static constexpr int TEXT_COUNT = 15;
    static constexpr int STORED_TEXTS = 13;

    void Serialize(CArchive& ar) override;

    std::array<std::string, TEXT_COUNT> m_aTexts; // texts 1 to 15
};

// A list of picking data records. It owns what its list holds.
class CHikiKepnInfo : public CObject
{
    DECLARE_SERIAL(CHikiKepnInfo)
public:
    CHikiKepnInfo() = default;
    ~CHikiKepnInfo() override;
    CHikiKepnInfo(const CHikiKepnInfo&) = delete;
    CHikiKepnInfo& operator=(const CHikiKepnInfo&) = delete;

    void Serialize(CArchive& ar) override;

    CObList m_List;
};

void RegisterPickingRecordClasses(CRuntimeRegistry& reg);
