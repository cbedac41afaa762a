#pragma once

#include "platform/ObList.h"
#include "platform/Object.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Label, shipping-data and small records of the picking workflow, and plain records that a
// model may hold and that are read and written as they are.

// Texts, up to three owned object lists and one integer, archived in the order each record
// gives: text n (1-based), INTEGER, or LIST_1 to LIST_3.
class CPlainRecord : public CObject
{
public:
    static constexpr int INTEGER = 0, LIST_1 = -1, LIST_2 = -2, LIST_3 = -3;

    ~CPlainRecord() override;
    CPlainRecord(const CPlainRecord&) = delete;
    CPlainRecord& operator=(const CPlainRecord&) = delete;

    std::vector<std::string> m_aTexts;
    CObList m_Lists[3];
    std::int32_t m_nValue = 0;

protected:
    explicit CPlainRecord(int nTexts) : m_aTexts(static_cast<std::size_t>(nTexts)) {}
    void SerializeInOrder(CArchive& ar, std::initializer_list<int> order);
};

#define QOREMU_PLAIN_RECORD(class_name)                                                            \
    class class_name : public CPlainRecord                                                         \
    {                                                                                              \
        DECLARE_SERIAL(class_name)                                                                 \
    public:                                                                                        \
        class_name();                                                                              \
        void Serialize(CArchive& ar) override;                                                     \
    };

QOREMU_PLAIN_RECORD(CLabelData)
QOREMU_PLAIN_RECORD(CLabelDataInfo1)
QOREMU_PLAIN_RECORD(CLabelDataInfoEntry)
QOREMU_PLAIN_RECORD(CLabelDataTemp)
QOREMU_PLAIN_RECORD(CLabelInfo)
QOREMU_PLAIN_RECORD(CProductLabel)
QOREMU_PLAIN_RECORD(CShkaDataTemp)
QOREMU_PLAIN_RECORD(CShkaLabel)
QOREMU_PLAIN_RECORD(CShkaSijiData)
QOREMU_PLAIN_RECORD(CShkoDataInfo)
QOREMU_PLAIN_RECORD(CShkoDataListEntry)
#undef QOREMU_PLAIN_RECORD

// One label of a product.
class CLabelInfoOfOneLabel : public CObject
{
    DECLARE_SERIAL(CLabelInfoOfOneLabel)
public:
    void Serialize(CArchive& ar) override;

    std::string m_strText1, m_strText2;
    std::int32_t m_nNumber = 0;
    std::int32_t m_nVersion = 1;
};

// The labels of one product of a home.
class CLabelInfoOfOneProduct : public CObject
{
    DECLARE_SERIAL(CLabelInfoOfOneProduct)
public:
    CLabelInfoOfOneProduct() = default;
    CLabelInfoOfOneProduct(const CLabelInfoOfOneProduct& other);
    CLabelInfoOfOneProduct& operator=(const CLabelInfoOfOneProduct&) = delete;
    ~CLabelInfoOfOneProduct() override { DeleteObListObjects(m_Labels); }

    void Serialize(CArchive& ar) override;
    void AddLabel(const std::string& strText1, const std::string& strText2, int nNumber);

    std::string m_strProduct;
    std::int32_t m_nQuantity = 0;
    CObList m_Labels; // owned CLabelInfoOfOneLabel
    std::int32_t m_nVersion = 1;
};

// The labels of one home (one shipping destination).
class CLabelInfoOfOneHome : public CObject
{
    DECLARE_SERIAL(CLabelInfoOfOneHome)
public:
    CLabelInfoOfOneHome() = default;
    CLabelInfoOfOneHome(const CLabelInfoOfOneHome& other);
    CLabelInfoOfOneHome& operator=(const CLabelInfoOfOneHome&) = delete;
    ~CLabelInfoOfOneHome() override { DeleteProducts(); }

    void Serialize(CArchive& ar) override;
    void DeleteProducts() { DeleteObListObjects(m_Products); }

    std::string m_strHome;
    CObList m_Products; // owned CLabelInfoOfOneProduct
    std::int32_t m_nVersion = 1;
};

// A table from a name to a list of names.
class CStringToStringListJMTable : public CObject
{
    DECLARE_SERIAL(CStringToStringListJMTable)
public:
    CStringToStringListJMTable() = default;
    ~CStringToStringListJMTable() override { Clear(); }
    CStringToStringListJMTable(const CStringToStringListJMTable&) = delete;
    CStringToStringListJMTable& operator=(const CStringToStringListJMTable&) = delete;

    void Serialize(CArchive& ar) override;

    virtual bool Lookup(const std::string& strName, std::vector<std::string>& aValues) const;
    virtual int RemoveName(const std::string& strName);
    virtual int RemoveValue(const std::string& strName, const std::string& strValue);
    virtual void AddValue(const std::string& strName, const std::string& strValue);
    virtual int AddUniqueValue(const std::string& strName, const std::string& strValue);
    virtual void Clear() { DeleteMapObjectTrees(m_ListMap); }
    bool IsEmpty() const { return m_ListMap.IsEmpty(); }

    CMapStringToOb m_ListMap; // name -> owned CStringList
    std::int32_t m_nVersion = 1;

private:
    CStringList* FindList(const std::string& strName) const;
};

// One missing product of a rack.
class CMissingProductInfo : public CObject
{
    DECLARE_SERIAL(CMissingProductInfo)
public:
    void Serialize(CArchive& ar) override;
    virtual void Init() { m_nVersion = 1; }
    virtual void Set(const std::string& strProductCode, int nQuantity)
    {
        m_strProductCode = strProductCode;
        m_nQuantity = nQuantity;
    }
    virtual void Get(std::string& strProductCode, int& nQuantity) const
    {
        strProductCode = m_strProductCode;
        nQuantity = m_nQuantity;
    }

    std::string m_strProductCode;
    std::int32_t m_nQuantity = 0;
    std::int32_t m_nVersion = 1;
};

// Two lists of process steps with a switch and a time value.
class CMachineProcess : public CObject
{
    DECLARE_SERIAL(CMachineProcess)
public:
    struct CStep
    {
        std::string m_strName;
        std::int32_t m_nValues[5] = {};
    };

    void Serialize(CArchive& ar) override;

    std::int32_t m_bEnabled = 1;
    std::vector<CStep> m_StepsA, m_StepsB;
    float m_fTime = 10.0f;
    std::int32_t m_nVersion = 3;
};

// A named record of twelve numbers, a scale and an attached object.
class CThreeDDetailInfo : public CObject
{
    DECLARE_SERIAL(CThreeDDetailInfo)
public:
    CThreeDDetailInfo() = default;
    ~CThreeDDetailInfo() override { delete m_pAttached; }
    CThreeDDetailInfo(const CThreeDDetailInfo&) = delete;
    CThreeDDetailInfo& operator=(const CThreeDDetailInfo&) = delete;

    void Serialize(CArchive& ar) override;

    std::string m_strName;
    std::int32_t m_nNumbers[12] = {};
    float m_fScale[3] = {1.0f, 1.0f, 1.0f};
    CObject* m_pAttached = nullptr; // owned, may be null
    std::int32_t m_nVersion = 2;
};

void RegisterLabelRecordClasses(CRuntimeRegistry& reg);
