#pragma once

#include "platform/CheckedLink.h"
#include "platform/DateTime.h"
#include "platform/ObList.h"
#include "platform/Object.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// The record tree of one order file: the file, its sections, their order lists with list
// attributes, and the order lines. The order-file database owns the files; a file owns its
// sections, a section its lists, lines and list attributes.

// The result code a command gives up with: thrown by an instruction command that cannot carry
// out its line, and by the order line's field access for a name it does not know. The line
// executor reports a failed line (FAILED) and stops the run; another code makes it offer the
// line to the worker's own commands.
class CResult
{
public:
    enum : int
    {
        FAILED = 3,
    };

    explicit CResult(int nValue) : m_nValue(nValue) {}
    int GetValue() const { return m_nValue; }
    bool IsFailure() const { return m_nValue == FAILED; }

private:
    int m_nValue;
};

class COrderInfo;
class COrderSection;
class COrderListAttr;

// Grows whenever order lists may have come, gone or been replaced anywhere (an order file
// registered, removed or read, a section's lists added, cleared or read): a list found earlier
// is still the one a look-up would find, and still alive, while this answers the same. The
// lines within a list are not counted.
std::uint64_t OrderListChanges();
void NoteOrderListChange();

// One order line. Its fields are public, as those of the list attributes, sections and files
// are: callers read and set them directly, so per-field get and set pairs would add nothing, and
// a section's header is its three device texts.
class COrderData : public CObject
{
    DECLARE_SERIAL(COrderData)
public:
    COrderData() = default;
    COrderData(const COrderData& other); // every field and link but BranchIn
    COrderData& operator=(const COrderData&) = delete;

    void Serialize(CArchive& ar) override;

    // Field access by lower-case name; an unknown name throws CResult 3.
    std::string GetFieldByName(const std::string& strName) const;
    void SetFieldByName(const std::string& strName, const std::string& strValue);
    // Whether the field of that name (any case) holds the value; false for other names.
    bool FieldEquals(const std::string& strName, const std::string& strValue) const;

    void SetData(const std::string& strValue, int nIndex); // index 0 to 9
    std::string GetData(int nIndex) const;
    int GetDataCount() const { return static_cast<int>(std::min<std::size_t>(m_aData.size(), 10)); }
    void SetColor(float fRed, float fGreen, float fBlue); // components outside 0..1 become 1
    bool GetColor(float& fRed, float& fGreen, float& fBlue) const;
    void SetTimerCount(float fCount);
    bool GetTimerCount(float& fCount) const;

    // The line of the source section's list that this line (or the line it was copied from) is.
    COrderData* FindOriginalOrder() const;

    COrderInfo* GetOrderInfo() const { return m_OrderInfo.Get(); }
    COrderSection* GetSection() const { return m_Section.Get(); }
    COrderListAttr* GetListAttr() const { return m_ListAttr.Get(); }
    void SetLinks(COrderInfo* pInfo, COrderSection* pSection, COrderListAttr* pAttr);

    std::string m_strListID;
    std::int32_t m_nLineNo = 0;
    std::string m_strFrom, m_strTo, m_strProductID, m_strProductIDExt;
    std::int32_t m_nQuantity = 0;
    std::string m_strLocation, m_strLocation2, m_strOutput;
    std::int32_t m_nStyle = 0;
    std::string m_strBranchIn, m_strBranchBit, m_strOption, m_strGroup, m_strTraceCode,
        m_strBarCode;
    std::string m_strDestination, m_strRoute, m_strAssortCode, m_strShippingBarCode;
    std::int32_t m_nQuantity2 = 0;
    std::int32_t m_nPriority = 0;
    std::vector<float> m_aValues;     // red, green, blue, timer count
    std::vector<std::string> m_aData; // at most ten used
    std::int32_t m_nStatus = 0;       // bit 0: done
    std::int32_t m_nVersion = 4;

private:
    CCheckedLink<COrderInfo> m_OrderInfo;
    CCheckedLink<COrderSection> m_Section;
    CCheckedLink<COrderListAttr> m_ListAttr;
};

class COrderListAttr : public CObject, public CLinkTarget
{
    DECLARE_SERIAL(COrderListAttr)
public:
    void Serialize(CArchive& ar) override;

    std::string m_strID, m_strTo, m_strFrom, m_strGroup, m_strOption;
    std::int32_t m_nVersion = 1;
};

// One section of an order file: its devices and its named order lists.
class COrderSection : public CObject, public CLinkTarget
{
    DECLARE_SERIAL(COrderSection)
public:
    COrderSection() = default;
    ~COrderSection() override;
    COrderSection(const COrderSection&) = delete;
    COrderSection& operator=(const COrderSection&) = delete;

    void Serialize(CArchive& ar) override;
    void Clear();

    bool HasOrderList(const std::string& strListID) const
    {
        return FindOrderList(strListID) != nullptr;
    }
    CObList* FindOrderList(const std::string& strListID) const; // of COrderData, or null
    COrderListAttr* FindListAttr(const std::string& strListID) const;
    COrderData* FindOrder(const std::string& strListID, int nLineNo) const;
    bool HasOpenOrders(const std::string& strListID) const;
    bool CollectOpenOrderLists(std::vector<std::string>& aListIDs) const;
    // Adds a list (taking its lines and attribute) at the end of the visiting order.
    void AddOrderList(const std::string& strListID, CObList* pLines, COrderListAttr* pAttr);

    std::string m_strText1, m_strText2;
    std::string m_strOrderMasterDevice, m_strOrderKubun, m_strOrderSubDevice;
    CMapStringToOb m_Lists;             // list ID -> owned CObList of owned COrderData
    CMapStringToOb m_Attrs;             // list ID -> owned COrderListAttr
    std::vector<std::string> m_ListIDs; // visiting order
    std::int32_t m_nVersion = 1;
};

// One order file.
class COrderInfo : public CObject, public CLinkTarget
{
    DECLARE_SERIAL(COrderInfo)
public:
    enum SectionKind
    {
        Initialize,
        ManOutOrder,
        DeviceOutOrder,
        Branch,
        ManInOrder,
        DeviceInOrder,
        Option,
        Depalletize,
        Picking,
        Replenish,
        Assort,
        AWH,
        DeviceGenerate,
        Quv,
        Sorter,
        Unnamed,
        Arrival,
        SectionKindCount
    };

    COrderInfo() = default;
    COrderInfo(std::string strID, const CDateTime& time, std::string strPurpose,
               std::string strSubOrderID, std::string strProcessCode);
    ~COrderInfo() override;
    COrderInfo(const COrderInfo&) = delete;
    COrderInfo& operator=(const COrderInfo&) = delete;

    void Serialize(CArchive& ar) override;

    // The kind of a section element name ("PickingSection"), or -1.
    static int FindSectionKind(const std::string& strName);
    CObList& GetSectionList(int nKind) { return m_Sections[nKind]; }
    const CObList& GetSectionList(int nKind) const { return m_Sections[nKind]; }

    COrderSection* FindSectionWithList(const std::string& strListID) const;
    bool CollectOpenLists(const std::string& strKind, const std::string& strMaster,
                          const std::string& strSub, const std::string& strKubun,
                          std::vector<std::string>& aListIDs) const;
    COrderSection* FindPickingSection(const std::string& strKind, const std::string& strSub) const;

    // Totals of the lines of a section list by key (0 route, 1 bar code, 2 destination) and
    // product, as decimal texts; only sections of kubun "01" or "03" count.
    void AccumulateSectionTotals(int nKind, CMapStringToOb& totals, int nKeyKind) const;
    void WriteSummary(std::string& strOut) const;
    void CollectDestinations(std::vector<std::string>& aDestinations) const;

    std::string m_strText0, m_strID;
    CDateTime m_Time;
    std::string m_strPurpose, m_strSubOrderID, m_strFilePath, m_strProcessCode;
    CObList m_Sections[SectionKindCount]; // owned COrderSection
    std::int32_t m_nVersion = 1;
};

// Plain records a model may hold; no operation reads their fields.
class COutLabel : public CObject
{
    DECLARE_SERIAL(COutLabel)
public:
    COutLabel() = default;
    ~COutLabel() override;
    COutLabel(const COutLabel&) = delete;
    COutLabel& operator=(const COutLabel&) = delete;
    void Serialize(CArchive& ar) override;

    std::string m_strText1, m_strText2;
    CObList m_Items; // owned
};

class CPalletInfo : public CObject
{
    DECLARE_SERIAL(CPalletInfo)
public:
    void Serialize(CArchive& ar) override;

    std::string m_strTexts[6];
};

// The products on one pallet of loose goods with their amounts, handed from the worker that
// loads it to the commands that report it. It belongs to the run: its archived form is empty.
class CPalletProductsLinkInfo : public CObject
{
    DECLARE_SERIAL(CPalletProductsLinkInfo)
public:
    CPalletProductsLinkInfo() = default;
    ~CPalletProductsLinkInfo() override;
    CPalletProductsLinkInfo(const CPalletProductsLinkInfo&) = delete;
    CPalletProductsLinkInfo& operator=(const CPalletProductsLinkInfo&) = delete;
    void Serialize(CArchive& ar) override;

    // Appends a product-amount record with the code and the amount as its first amount.
    virtual void AddProduct(const std::string& strProduct, std::int32_t nAmount);

    std::string m_strPalletName, m_strText2;
    CObList m_Products; // owned CProductAmountInfo
};

// A field of a comma-separated line: quoted (with doubled quotes) only when it holds a comma, a
// quote or a line break, so that such a text cannot shift the columns of its line.
std::string CsvField(const std::string& strField);

void RegisterOrderRecordClasses(CRuntimeRegistry& reg);
