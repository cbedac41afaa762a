/*
 * Stores, reloads and registers label, shipping and small workflow records. The plain ones share
 * CPlainRecord: a macro gives each its number of texts and the order in which SerializeInOrder
 * walks texts, lists and the integer. The home, product and label records nest, with each level
 * owning and deep-copying the one below. The name-list table and the step and detail records write
 * their own layouts, led by a version word. The order of the calls in a Serialize is the stored
 * format, so storing and loading must keep to the same one.
 */
#include "data/LabelRecords.h"

#include "platform/Archive.h"

#include <algorithm>

#include "platform/Safeguards.h"

// Each class here also needs its line in RegisterLabelRecordClasses below; both lists name the
// same classes. The schema number is 1 throughout, and the records that are not plain write a
// version word of their own.
IMPLEMENT_SERIAL(CLabelData, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CLabelDataInfo1, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CLabelDataInfoEntry, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CLabelDataTemp, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CLabelInfo, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CProductLabel, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CShkaDataTemp, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CShkaLabel, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CShkaSijiData, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CShkoDataInfo, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CShkoDataListEntry, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CLabelInfoOfOneLabel, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CLabelInfoOfOneProduct, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CLabelInfoOfOneHome, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CStringToStringListJMTable, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CMissingProductInfo, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CMachineProcess, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CThreeDDetailInfo, CObject, VERSIONABLE_SCHEMA | 1)

void RegisterLabelRecordClasses(CRuntimeRegistry& reg)
{
    reg.Add<CLabelData>();
    reg.Add<CLabelDataInfo1>();
    reg.Add<CLabelDataInfoEntry>();
    reg.Add<CLabelDataTemp>();
    reg.Add<CLabelInfo>();
    reg.Add<CProductLabel>();
    reg.Add<CShkaDataTemp>();
    reg.Add<CShkaLabel>();
    reg.Add<CShkaSijiData>();
    reg.Add<CShkoDataInfo>();
    reg.Add<CShkoDataListEntry>();
    reg.Add<CLabelInfoOfOneLabel>();
    reg.Add<CLabelInfoOfOneProduct>();
    reg.Add<CLabelInfoOfOneHome>();
    reg.Add<CStringToStringListJMTable>();
    reg.Add<CMissingProductInfo>();
    reg.Add<CMachineProcess>();
    reg.Add<CThreeDDetailInfo>();
}

// ---- Plain records ------------------------------------------------------------------------------

CPlainRecord::~CPlainRecord()
{
    // The record owns what its lists hold, which is why the header forbids copying: two copies
    // would delete the same objects. A list that the record type never uses is simply empty here.
    for (CObList& list : m_Lists)
        DeleteObListObjects(list);
}

// The sign of an item picks the store: 5 is m_aTexts[4], 0 is the integer, and -3 (LIST_3) is
// m_Lists[2]. Neither a version word nor the items themselves are written, so a changed order
// makes earlier archives read into the wrong fields.
void CPlainRecord::SerializeInOrder(CArchive& ar, std::initializer_list<int> order)
{
    for (int nItem : order)
    {
        if (nItem > 0)
            ar.Field(m_aTexts[static_cast<std::size_t>(nItem - 1)]);
        else if (nItem == INTEGER)
            ar.Field(m_nValue);
        else
            SerializeOwnedObList(ar, m_Lists[-nItem - 1]);
    }
}

// The first number sizes m_aTexts and the rest is the archive order. No number in the order may
// exceed the text count, because SerializeInOrder indexes the vector without a check.
#define QOREMU_PLAIN_RECORD_FORM(class_name, nTexts, ...)                                          \
    class_name::class_name() : CPlainRecord(nTexts)                                                \
    {                                                                                              \
    }                                                                                              \
    void class_name::Serialize(CArchive& ar)                                                       \
    {                                                                                              \
        SerializeInOrder(ar, {__VA_ARGS__});                                                       \
    }

// CLabelData has 17 texts but archives 11; texts 2, 3, 4, 6, 9 and 12 are not stored and stay
// empty in a newly loaded record. The order need not rise: CLabelDataInfo1 puts text 10 before 8
// and 9, and CShkoDataInfo puts its first list last.
QOREMU_PLAIN_RECORD_FORM(CLabelData, 17, 1, 5, 7, 8, 10, 11, 13, 14, 15, 16, 17)
QOREMU_PLAIN_RECORD_FORM(CLabelDataInfo1, 12, 1, 2, 3, 4, 5, 6, 7, 10, 8, 9, 11, 12, LIST_1)
QOREMU_PLAIN_RECORD_FORM(CLabelDataInfoEntry, 6, 1, 2, 3, 4, 5, 6, LIST_1)
QOREMU_PLAIN_RECORD_FORM(CLabelDataTemp, 0, LIST_1)
QOREMU_PLAIN_RECORD_FORM(CLabelInfo, 4, 1, 2, 4)
// Ten texts, of which 2, 3, 9 and 10 live in the run only.
QOREMU_PLAIN_RECORD_FORM(CProductLabel, 10, 1, 4, 5, 6, 7, 8, LIST_1)
QOREMU_PLAIN_RECORD_FORM(CShkaDataTemp, 0, LIST_1)
QOREMU_PLAIN_RECORD_FORM(CShkaLabel, 2, 2, 1)
QOREMU_PLAIN_RECORD_FORM(CShkaSijiData, 13, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)
QOREMU_PLAIN_RECORD_FORM(CShkoDataInfo, 0, LIST_2, LIST_3, LIST_1)
QOREMU_PLAIN_RECORD_FORM(CShkoDataListEntry, 13, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, INTEGER,
                         LIST_1)
#undef QOREMU_PLAIN_RECORD_FORM

// ---- Label information --------------------------------------------------------------------------

void CLabelInfoOfOneLabel::Serialize(CArchive& ar)
{
    // The version word must still be read, or the texts after it would start at the wrong place.
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION,
                        "CLabelInfoOfOneLabel"); // never looked at
    ar.Field(m_strText1);
    ar.Field(m_strText2);
    ar.Field(m_nNumber);
}

// A deep copy: both products delete their labels when destroyed, so they may not share any.
CLabelInfoOfOneProduct::CLabelInfoOfOneProduct(const CLabelInfoOfOneProduct& other)
    : CObject(), m_strProduct(other.m_strProduct), m_nQuantity(other.m_nQuantity),
      m_nVersion(other.m_nVersion)
{
    // Null entries are dropped, so the copy can be shorter than the source. The cast is unchecked
    // and relies on the list holding nothing but CLabelInfoOfOneLabel.
    for (const CObject* p : other.m_Labels)
        if (p != nullptr)
            m_Labels.AddTail(
                new CLabelInfoOfOneLabel(*static_cast<const CLabelInfoOfOneLabel*>(p)));
}

void CLabelInfoOfOneProduct::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION,
                        "CLabelInfoOfOneProduct"); // never looked at
    ar.Field(m_strProduct);
    ar.Field(m_nQuantity);
    SerializeOwnedObList(ar, m_Labels, RUNTIME_CLASS(CLabelInfoOfOneLabel));
}

// The new label belongs to m_Labels and goes at its end. Equal labels are not merged.
void CLabelInfoOfOneProduct::AddLabel(const std::string& strText1, const std::string& strText2,
                                      int nNumber)
{
    auto* pLabel = new CLabelInfoOfOneLabel;
    pLabel->m_strText1 = strText1;
    pLabel->m_strText2 = strText2;
    pLabel->m_nNumber = nNumber;
    m_Labels.AddTail(pLabel);
}

// Copying a home copies the whole tree, since each product copied here copies its own labels in
// turn.
CLabelInfoOfOneHome::CLabelInfoOfOneHome(const CLabelInfoOfOneHome& other)
    : CObject(), m_strHome(other.m_strHome), m_nVersion(other.m_nVersion)
{
    for (const CObject* p : other.m_Products)
        if (p != nullptr)
            m_Products.AddTail(
                new CLabelInfoOfOneProduct(*static_cast<const CLabelInfoOfOneProduct*>(p)));
}

void CLabelInfoOfOneHome::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION,
                        "CLabelInfoOfOneHome"); // never looked at
    ar.Field(m_strHome);
    SerializeOwnedObList(ar, m_Products, RUNTIME_CLASS(CLabelInfoOfOneProduct));
}

// ---- Name-list table ----------------------------------------------------------------------------

void CStringToStringListJMTable::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION,
                        "CStringToStringListJMTable"); // never looked at
    // Lists held before the load are deleted first, as the table owns them.
    if (ar.IsLoading())
        Clear();
    SerializeOwnedMap(ar, m_ListMap);
    // FindList casts without checking, so a null or foreign value has to be refused here, before a
    // look-up can meet it.
    if (ar.IsLoading())
        for (const auto& [strName, pList] : m_ListMap)
            if (pList == nullptr || !pList->IsKindOf(RUNTIME_CLASS(CStringList)))
                throw CArchiveException(CArchiveException::badClass,
                                        "the names of " + strName + " are not a list.");
}

// Gives null for an unknown name. The list stays owned by the table, and the pointer dies with
// RemoveName or Clear.
CStringList* CStringToStringListJMTable::FindList(const std::string& strName) const
{
    CObject* const* pp = m_ListMap.Find(strName);
    return pp != nullptr ? static_cast<CStringList*>(*pp) : nullptr;
}

// On success aValues is replaced, not extended; for an unknown name it is left as it was.
bool CStringToStringListJMTable::Lookup(const std::string& strName,
                                        std::vector<std::string>& aValues) const
{
    const CStringList* pList = FindList(strName);
    if (pList == nullptr)
        return false;
    aValues = pList->m_aTexts;
    return true;
}

int CStringToStringListJMTable::RemoveName(const std::string& strName)
{
    CStringList* pList = FindList(strName);
    if (pList == nullptr)
        return 0;
    // The key goes first, so the map never holds a pointer to a deleted list.
    m_ListMap.RemoveKey(strName);
    delete pList;
    return 1;
}

// Removes the first match only: x, y, x without "x" becomes y, x. Returns the number of values
// removed, 0 or 1.
int CStringToStringListJMTable::RemoveValue(const std::string& strName, const std::string& strValue)
{
    CStringList* pList = FindList(strName);
    if (pList == nullptr)
        return 0;
    const auto it = std::find(pList->m_aTexts.begin(), pList->m_aTexts.end(), strValue);
    if (it == pList->m_aTexts.end())
        return 0;
    pList->m_aTexts.erase(it);
    // A name goes with its last value, so that Lookup then reports it as unknown rather than as an
    // empty list.
    if (pList->m_aTexts.empty())
        RemoveName(strName);
    return 1;
}

// Creates the list at the first value of a name. Repeated values are kept; AddUniqueValue is the
// variant that refuses them.
void CStringToStringListJMTable::AddValue(const std::string& strName, const std::string& strValue)
{
    CStringList* pList = FindList(strName);
    if (pList == nullptr)
    {
        pList = new CStringList;
        m_ListMap.SetAt(strName, pList);
    }
    pList->m_aTexts.push_back(strValue);
}

// Returns 1 when the value was added and 0 when the name already had it. The comparison is exact,
// including case.
int CStringToStringListJMTable::AddUniqueValue(const std::string& strName,
                                               const std::string& strValue)
{
    if (const CStringList* pList = FindList(strName))
        if (std::find(pList->m_aTexts.begin(), pList->m_aTexts.end(), strValue) !=
            pList->m_aTexts.end())
            return 0;
    AddValue(strName, strValue);
    return 1;
}

// ---- Small records ------------------------------------------------------------------------------

void CMissingProductInfo::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION,
                        "CMissingProductInfo"); // never looked at
    ar.Field(m_strProductCode);
    ar.Field(m_nQuantity);
}

namespace
{
enum : int
{
    PROCESS_V1 = 1,        // step names and first values
    PROCESS_V2_VALUES = 2, // + values 2, 3 and 5
    PROCESS_V3_VALUE4 = 3, // + value 4
};

enum : int
{
    DETAIL_V1 = 1,       // name, numbers, attached object
    DETAIL_V2_SCALE = 2, // + scale factors
};
} // namespace

// The version decides which step values are in the record. The two step lists follow each other,
// each with its own count, and the time value comes last.
void CMachineProcess::Serialize(CArchive& ar)
{
    const int nVer = ar.SerializeVersion(m_nVersion, "CMachineProcess");
    ar.Field(m_bEnabled);
    for (std::vector<CStep>* pSteps : {&m_StepsA, &m_StepsB})
    {
        std::int32_t nCount = static_cast<std::int32_t>(pSteps->size());
        ar.Field(nCount);
        std::size_t nFirst = 0;
        if (ar.IsLoading())
        {
            // This test must precede the cast below, where a count of -1 would turn into
            // 4294967295.
            if (nCount < 0)
                throw CArchiveException(CArchiveException::badIndex,
                                        "a CMachineProcess record holds a negative step count.");
            // The count is checked before the resize, so a damaged one cannot ask for a huge
            // allocation.
            ar.CheckCount(static_cast<std::uint32_t>(nCount), 1 + 4); // a name and a value at least
            // Loaded steps go behind those already in the vector: with 2 present and a count of 3,
            // indexes 2 to 4 are read. When storing, nFirst stays 0 and every step is written.
            nFirst = pSteps->size();
            pSteps->resize(nFirst + static_cast<std::size_t>(nCount));
        }
        for (std::size_t i = nFirst; i < pSteps->size(); ++i)
        {
            CStep& step = (*pSteps)[i];
            ar.Field(step.m_strName);
            ar.Field(step.m_nValues[0]);
            ar.Field(nVer, PROCESS_V2_VALUES, step.m_nValues[1], 0);
            ar.Field(nVer, PROCESS_V2_VALUES, step.m_nValues[2], 0);
            // Index 4 comes before index 3 because index 3 joined the layout only in version 3 and
            // so stands at the end of a step.
            ar.Field(nVer, PROCESS_V2_VALUES, step.m_nValues[4], 0);
            ar.Field(nVer, PROCESS_V3_VALUE4, step.m_nValues[3], 0);
        }
    }
    ar.Field(m_fTime);
}

void CThreeDDetailInfo::Serialize(CArchive& ar)
{
    const int nVer = ar.SerializeVersion(m_nVersion, "CThreeDDetailInfo");
    ar.Field(m_strName);
    for (std::int32_t& n : m_nNumbers)
        ar.Field(n);
    if (ar.IsStoring())
        ar.WriteObject(m_pAttached);
    else
    {
        // The pointer is cleared before the read: if ReadObject throws, the destructor must not
        // delete the old object a second time.
        delete m_pAttached;
        m_pAttached = nullptr;
        CObject* pAttached = ar.ReadObject(nullptr);
        // The member is set only after the claim, so if the claim throws, this record does not
        // delete an object it does not own.
        ar.ClaimOwnership(pAttached);
        m_pAttached = pAttached;
    }
    // No default is passed for records older than the scale; a new object starts with 1.0 in each
    // factor.
    for (float& f : m_fScale)
        ar.Field(nVer, DETAIL_V2_SCALE, f);
}
