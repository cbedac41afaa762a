/*
 * Keeps the orders of order files: their lines, lists, sections and totals, and their archive
 * form. A COrderInfo owns sections grouped by kind; a section owns its line lists and list
 * attributes, both keyed by list ID, while m_ListIDs holds the sequence of the lists. Lines point
 * back to their file, section and attributes without owning them. Loading checks the types of
 * lists, lines and attributes once, and the look-ups then cast without checking. Lines can be
 * read, set and compared by field name, and the sections are searched for open lists or summed up
 * per product.
 */
#include "data/OrderRecords.h"

#include "data/DataRecords.h"
#include "kernel/TextFunctions.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/Safeguards.h"

namespace
{
// One counter for the whole program, not one per section.
std::uint64_t g_nOrderListChanges = 0;
} // namespace

// A caller can keep this number and compare it later: a different one means that some section was
// cleared or given a list in between, but not which.
std::uint64_t OrderListChanges()
{
    return g_nOrderListChanges;
}

void NoteOrderListChange()
{
    ++g_nOrderListChanges;
}

// Each class here also needs its line in RegisterOrderRecordClasses; the two lists name the same
// classes.
IMPLEMENT_SERIAL(COrderData, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(COrderListAttr, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(COrderSection, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(COrderInfo, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(COutLabel, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CPalletInfo, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CPalletProductsLinkInfo, CObject, VERSIONABLE_SCHEMA | 1)

void RegisterOrderRecordClasses(CRuntimeRegistry& reg)
{
    reg.Add<COrderData>();
    reg.Add<COrderListAttr>();
    reg.Add<COrderSection>();
    reg.Add<COrderInfo>();
    reg.Add<COutLabel>();
    reg.Add<CPalletInfo>();
    reg.Add<CPalletProductsLinkInfo>();
}

namespace
{
// Each version adds fields behind those of the one before. A new step also has to move
// ORDERDATA_VERSION, because Serialize caps the version it works with at that value and would
// never reach the new fields.
enum : int
{
    ORDERDATA_V1 = 1,           // fields, colour values, links, second location, extension, route
    ORDERDATA_V2_PRIORITY = 2,  // + priority
    ORDERDATA_V3_LIST_LINE = 3, // + list ID and line number
    ORDERDATA_V4_DATA = 4,      // + data texts
    ORDERDATA_VERSION = ORDERDATA_V4_DATA,
};

// Bounds both SetData and GetData, and matches the names data1 to data10 that DataIndexOf accepts.
constexpr int DATA_SLOTS = 10;
constexpr std::int32_t DONE_BIT = 1;

// Links are written as objects but not claimed when read, because the line does not own its file,
// section or attributes.
template <class T> void SerializeLink(CArchive& ar, T*& pLinked)
{
    if (ar.IsStoring())
        ar.WriteObject(pLinked);
    else
        ar >> pLinked;
}

void SerializeStrings(CArchive& ar, std::vector<std::string>& aTexts)
{
    if (ar.IsStoring())
        ar.WriteStringList(aTexts);
    else
    {
        // Emptied first so that texts from before the load cannot remain.
        aTexts.clear();
        ar.ReadStringList(aTexts);
    }
}

// Tests one bit of the status word, so other bits do not matter: a status of 3 is done, a status
// of 2 is open.
bool IsDone(const COrderData* pLine)
{
    return (pLine->m_nStatus & DONE_BIT) != 0;
}
} // namespace

// ---- Order line ---------------------------------------------------------------------------------

COrderData::COrderData(const COrderData& other)
    : CObject(), m_strListID(other.m_strListID), m_nLineNo(other.m_nLineNo),
      m_strFrom(other.m_strFrom), m_strTo(other.m_strTo), m_strProductID(other.m_strProductID),
      m_strProductIDExt(other.m_strProductIDExt), m_nQuantity(other.m_nQuantity),
      m_strLocation(other.m_strLocation), m_strLocation2(other.m_strLocation2),
      m_strOutput(other.m_strOutput), m_nStyle(other.m_nStyle),
      m_strBranchBit(other.m_strBranchBit), m_strOption(other.m_strOption),
      m_strGroup(other.m_strGroup), m_strTraceCode(other.m_strTraceCode),
      m_strBarCode(other.m_strBarCode), m_strDestination(other.m_strDestination),
      m_strRoute(other.m_strRoute), m_strAssortCode(other.m_strAssortCode),
      m_strShippingBarCode(other.m_strShippingBarCode), m_nQuantity2(other.m_nQuantity2),
      m_nPriority(other.m_nPriority), m_aValues(other.m_aValues), m_aData(other.m_aData),
      m_nStatus(other.m_nStatus), m_OrderInfo(other.m_OrderInfo), m_Section(other.m_Section),
      m_ListAttr(other.m_ListAttr)
{
}

// The three links belong together: they name the file, the section and the list attributes of the
// same order list. FindOriginalOrder depends on the section link.
void COrderData::SetLinks(COrderInfo* pInfo, COrderSection* pSection, COrderListAttr* pAttr)
{
    m_OrderInfo.Set(pInfo);
    m_Section.Set(pSection);
    m_ListAttr.Set(pAttr);
}

// The fields of version 1 come first and are read unconditionally; later ones stand at the end
// behind their version. A version 2 line thus brings its priority but gets an empty list ID, line
// number 0 and no data texts.
void COrderData::Serialize(CArchive& ar)
{
    // The status word (the done bit) is run-time state: the line's archive form has no word for
    // it, so a reopened model starts with every line open.
    // A newer line is read as the newest this program knows; its own version word stays.
    const int nVer =
        std::min(ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "COrderData"),
                 static_cast<int>(ORDERDATA_VERSION));
    ar.Field(m_strProductID);
    ar.Field(m_nQuantity);
    ar.Field(m_strLocation);
    ar.Field(m_strOutput);
    ar.Field(m_nStyle);
    for (std::string* pText : {&m_strBranchIn, &m_strBranchBit, &m_strFrom, &m_strTo, &m_strOption,
                               &m_strGroup, &m_strTraceCode, &m_strBarCode, &m_strDestination,
                               &m_strAssortCode, &m_strShippingBarCode})
        ar.Field(*pText);
    ar.Field(m_nQuantity2);
    // The length of this array carries meaning: the colour takes the first three values and the
    // timer the fourth, and GetColor and GetTimerCount go by the size to tell whether there is
    // anything to return.
    if (ar.IsStoring())
        ar.WriteValueArray(m_aValues);
    else
        ar.ReadValueArray(m_aValues);
    // The members are link objects, so plain pointers carry the values through the archive. When
    // storing they are only read; when loading they are overwritten and then handed to SetLinks.
    COrderInfo* pInfo = GetOrderInfo();
    COrderSection* pSection = GetSection();
    COrderListAttr* pAttr = GetListAttr();
    SerializeLink(ar, pInfo);
    SerializeLink(ar, pSection);
    SerializeLink(ar, pAttr);
    if (ar.IsLoading())
        SetLinks(pInfo, pSection, pAttr);
    ar.Field(m_strLocation2);
    ar.Field(m_strProductIDExt);
    ar.Field(m_strRoute);
    ar.Field(nVer, ORDERDATA_V2_PRIORITY, m_nPriority, 0);
    ar.Field(nVer, ORDERDATA_V3_LIST_LINE, m_strListID, {});
    ar.Field(nVer, ORDERDATA_V3_LIST_LINE, m_nLineNo, 0);
    // The clear matters when an object that already has data texts is loaded from an older record:
    // it would otherwise keep them.
    if (nVer >= ORDERDATA_V4_DATA)
        SerializeStrings(ar, m_aData);
    else
        m_aData.clear();
}

namespace
{
// The fields that GetFieldByName and SetFieldByName reach through the table below. The numbered
// data texts are not among them; DataIndexOf handles those.
enum class EField
{
    ProductID,
    ProductIDExt,
    Style,
    Quantity,
    Route,
    Destination,
    BarCode,
    AssortCode,
    From,
    To,
    Location,
    Location2,
    Option,
    TraceCode,
    Output,
    ShippingBarCode,
};

// The keys are in lower case and callers look names up unchanged, so "productid" is found and
// "ProductID" is not. The table is built at the first call and then shared.
const std::unordered_map<std::string, EField>& FieldNames()
{
    static const std::unordered_map<std::string, EField> map = {
        {"productid", EField::ProductID}, {"productidext", EField::ProductIDExt},
        {"style", EField::Style},         {"quantity", EField::Quantity},
        {"route", EField::Route},         {"destination", EField::Destination},
        {"barcode", EField::BarCode},     {"assortcode", EField::AssortCode},
        {"from", EField::From},           {"to", EField::To},
        {"location", EField::Location},   {"location2", EField::Location2},
        {"option", EField::Option},       {"tracecode", EField::TraceCode},
        {"output", EField::Output},       {"shippingbarcode", EField::ShippingBarCode},
    };
    return map;
}

// "data1" to "data10": the index 0 to 9, else -1.
int DataIndexOf(const std::string& strName)
{
    // Only lengths 5 and 6 can fit: "data7" gives 6 and "data10" gives 9, while "data0", "data12"
    // and "data" give -1.
    if (strName.size() < 5 || strName.size() > 6 || strName.compare(0, 4, "data") != 0)
        return -1;
    const std::string strDigits = strName.substr(4);
    if (strDigits == "10")
        return 9;
    return strDigits.size() == 1 && strDigits[0] >= '1' && strDigits[0] <= '9' ? strDigits[0] - '1'
                                                                               : -1;
}

// Gives null for Style and Quantity, which are numbers. Both callers deal with these two before
// they dereference the result, and a new numeric field would need the same treatment.
std::string* TextField(COrderData& line, EField field)
{
    switch (field)
    {
    case EField::ProductID:
        return &line.m_strProductID;
    case EField::ProductIDExt:
        return &line.m_strProductIDExt;
    case EField::Route:
        return &line.m_strRoute;
    case EField::Destination:
        return &line.m_strDestination;
    case EField::BarCode:
        return &line.m_strBarCode;
    case EField::AssortCode:
        return &line.m_strAssortCode;
    case EField::From:
        return &line.m_strFrom;
    case EField::To:
        return &line.m_strTo;
    case EField::Location:
        return &line.m_strLocation;
    case EField::Location2:
        return &line.m_strLocation2;
    case EField::Option:
        return &line.m_strOption;
    case EField::TraceCode:
        return &line.m_strTraceCode;
    case EField::Output:
        return &line.m_strOutput;
    case EField::ShippingBarCode:
        return &line.m_strShippingBarCode;
    case EField::Style:
    case EField::Quantity:
        break;
    }
    return nullptr;
}
} // namespace

// Numbers come back as text, the style as its pack unit text. A name that is neither in the table
// nor a data name throws, whereas a data slot that was never set gives an empty text.
std::string COrderData::GetFieldByName(const std::string& strName) const
{
    const auto it = FieldNames().find(strName);
    if (it == FieldNames().end())
    {
        const int nIndex = DataIndexOf(strName);
        if (nIndex < 0)
            throw CResult(CResult::FAILED);
        return GetData(nIndex);
    }
    if (it->second == EField::Style)
        return GetPackUnitText(m_nStyle);
    if (it->second == EField::Quantity)
        return std::to_string(m_nQuantity);
    // The cast only lets TextField serve both directions; the field is copied out here and not
    // changed.
    return *TextField(const_cast<COrderData&>(*this), it->second);
}

// Accepts the same names as GetFieldByName and throws for the same unknown ones, before anything
// in the line is changed.
void COrderData::SetFieldByName(const std::string& strName, const std::string& strValue)
{
    const auto it = FieldNames().find(strName);
    if (it == FieldNames().end())
    {
        const int nIndex = DataIndexOf(strName);
        if (nIndex < 0)
            throw CResult(CResult::FAILED);
        SetData(strValue, nIndex);
    }
    else if (it->second == EField::Style)
        m_nStyle = GetPackUnitCode(strValue);
    else if (it->second == EField::Quantity)
        m_nQuantity = qtext::Atoi(strValue); // clamped: past the int range atoi has no result
    else
        *TextField(*this, it->second) = strValue;
}

// More lenient than the two methods above: the case of the name does not matter, and a name it
// does not know, such as data1, compares as false instead of throwing. Texts must match exactly,
// including case.
bool COrderData::FieldEquals(const std::string& strName, const std::string& strValue) const
{
    const std::string strLower = qtext::ToLower(strName);
    // Quantities compare as numbers, so "05" equals a quantity of 5.
    if (strLower == "quantity")
        return qtext::Atoi(strValue) == m_nQuantity;
    if (strLower == "quantity2")
        return qtext::Atoi(strValue) == m_nQuantity2;
    if (strLower == "style")
    {
        // A pack-level word compares by its code, any other text by its value: taken as a number,
        // every word would read 0 and match the loose-piece lines ("outer" no outer line).
        const std::string strWord = qtext::ToLower(qtext::Trimmed(strValue));
        const bool bWord = strWord == "bara" || strWord == "inner" || strWord == "outer";
        // Both " Outer " and "2" match a line of style 2, the code the order file reader gives to
        // "outer".
        return (bWord ? GetPackUnitCode(strWord) : qtext::Atoi(strValue)) == m_nStyle;
    }
    static const std::unordered_map<std::string, const std::string COrderData::*> mapTexts = {
        {"from", &COrderData::m_strFrom},
        {"to", &COrderData::m_strTo},
        {"productid", &COrderData::m_strProductID},
        {"productidext", &COrderData::m_strProductIDExt},
        {"location", &COrderData::m_strLocation},
        {"location2", &COrderData::m_strLocation2},
        {"output", &COrderData::m_strOutput},
        {"branchbit", &COrderData::m_strBranchBit},
        {"option", &COrderData::m_strOption},
        {"barcode", &COrderData::m_strBarCode},
        {"destination", &COrderData::m_strDestination},
        {"assortcode", &COrderData::m_strAssortCode},
        {"shippingbarcode", &COrderData::m_strShippingBarCode},
        {"route", &COrderData::m_strRoute},
    };
    const auto it = mapTexts.find(strLower);
    // The end test has to come first, as there is no member pointer to follow for an unknown name.
    return it != mapTexts.end() && this->*(it->second) == strValue;
}

// An index outside 0 to 9 is ignored without an error.
void COrderData::SetData(const std::string& strValue, int nIndex)
{
    if (nIndex < 0 || nIndex >= DATA_SLOTS)
        return;
    const auto nNeeded = static_cast<std::size_t>(nIndex) + 1;
    // An empty text for a slot that does not exist changes nothing, since GetData reports such a
    // slot as empty anyway. Lines without data texts thus keep an empty array.
    if (strValue.empty() && m_aData.size() < nNeeded)
        return;
    // Grows to all ten slots at once: setting index 2 of an empty array leaves ten texts, nine of
    // them empty. An array loaded with fewer texts is extended the same way and keeps what it has.
    if (m_aData.size() < nNeeded)
        m_aData.resize(DATA_SLOTS);
    m_aData[static_cast<std::size_t>(nIndex)] = strValue;
}

// An index out of range, a slot beyond the array and a slot holding an empty text all look the
// same to the caller.
std::string COrderData::GetData(int nIndex) const
{
    if (nIndex < 0 || nIndex >= DATA_SLOTS || static_cast<std::size_t>(nIndex) >= m_aData.size())
        return {};
    return m_aData[static_cast<std::size_t>(nIndex)];
}

void COrderData::SetColor(float fRed, float fGreen, float fBlue)
{
    // Only grows the array, so a timer value already in the fourth place survives.
    if (m_aValues.size() < 3)
        m_aValues.resize(3, 0.0f);
    const float aColour[3] = {fRed, fGreen, fBlue};
    // A part outside 0 to 1 becomes 1, not the nearest limit: 0.5, -0.2, 3 is kept as 0.5, 1, 1. A
    // NaN fails both comparisons and becomes 1 too.
    for (int i = 0; i < 3; ++i)
        m_aValues[static_cast<std::size_t>(i)] =
            aColour[i] >= 0.0f && aColour[i] <= 1.0f ? aColour[i] : 1.0f;
}

// When it returns false, the three arguments are left untouched.
bool COrderData::GetColor(float& fRed, float& fGreen, float& fBlue) const
{
    if (m_aValues.size() < 3)
        return false;
    fRed = m_aValues[0];
    fGreen = m_aValues[1];
    fBlue = m_aValues[2];
    return true;
}

void COrderData::SetTimerCount(float fCount)
{
    // Growing to four values keeps a colour set earlier, so SetColor and SetTimerCount can be
    // called in either order.
    if (m_aValues.size() < 4)
        m_aValues.resize(4, 0.0f);
    m_aValues[3] = fCount;
}

// An array of three values holds a colour only, so this returns false and leaves fCount alone.
bool COrderData::GetTimerCount(float& fCount) const
{
    if (m_aValues.size() < 4)
        return false;
    fCount = m_aValues[3];
    return true;
}

// Leads from a copy of a line back to the line in its section. The copy constructor carries over
// the list ID, the line number and the section link, which together are the search key. Gives null
// without a section, or when the list or the line is no longer there.
COrderData* COrderData::FindOriginalOrder() const
{
    const COrderSection* pSection = GetSection();
    return pSection != nullptr ? pSection->FindOrder(m_strListID, m_nLineNo) : nullptr;
}

// ---- List attributes ----------------------------------------------------------------------------

void COrderListAttr::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "COrderListAttr"); // never looked at
    for (std::string* pText : {&m_strFrom, &m_strGroup, &m_strID, &m_strTo, &m_strOption})
        ar.Field(*pText);
}

// ---- Sections -----------------------------------------------------------------------------------

COrderSection::~COrderSection()
{
    Clear();
}

// Also runs from the destructor and before a load, so both count as a change of the order lists.
void COrderSection::Clear()
{
    NoteOrderListChange();
    m_ListIDs.clear();
    // Each value is itself a list of lines, so the lines have to be deleted along with it.
    DeleteMapObjectTrees(m_Lists);
    DeleteMapObjectTrees(m_Attrs);
}

void COrderSection::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "COrderSection"); // never looked at
    for (std::string* pText : {&m_strText1, &m_strText2, &m_strOrderMasterDevice, &m_strOrderKubun,
                               &m_strOrderSubDevice})
        ar.Field(*pText);
    // The maps own their objects, so the old ones are deleted before the archive fills the maps
    // again.
    if (ar.IsLoading())
        Clear();
    SerializeOwnedMap(ar, m_Lists);
    SerializeStrings(ar, m_ListIDs);
    SerializeOwnedMap(ar, m_Attrs);
    if (ar.IsStoring())
        return;
    // Every list holds order lines and every attribute record is one: the look-ups rely on it.
    for (const auto& [strKey, pList] : m_Lists)
    {
        // A null line is refused as well, because FindOrder and HasOpenOrders dereference each
        // entry without a test. A list without lines passes.
        bool bLines = pList != nullptr && pList->IsKindOf(RUNTIME_CLASS(CObList));
        if (bLines)
            for (const CObject* pLine : *static_cast<const CObList*>(pList))
                bLines = bLines && pLine != nullptr && pLine->IsKindOf(RUNTIME_CLASS(COrderData));
        if (!bLines)
            throw CArchiveException(CArchiveException::badClass,
                                    "the order list " + strKey + " holds no order lines.");
    }
    // FindListAttr casts its result unchecked, so a foreign or null record must not get past this
    // point.
    for (const auto& [strKey, pAttr] : m_Attrs)
        if (pAttr == nullptr || !pAttr->IsKindOf(RUNTIME_CLASS(COrderListAttr)))
            throw CArchiveException(CArchiveException::badClass, "the attributes of order list " +
                                                                     strKey +
                                                                     " are of another record.");
}

// Gives null for an unknown ID. The section keeps ownership, and the pointer is valid until the
// list is replaced or the section cleared.
CObList* COrderSection::FindOrderList(const std::string& strListID) const
{
    CObject* const* ppList = m_Lists.Find(strListID);
    return ppList != nullptr ? static_cast<CObList*>(*ppList) : nullptr;
}

COrderListAttr* COrderSection::FindListAttr(const std::string& strListID) const
{
    CObject* const* ppAttr = m_Attrs.Find(strListID);
    return ppAttr != nullptr ? static_cast<COrderListAttr*>(*ppAttr) : nullptr;
}

// Compares the stored line number, not the position in the list, and returns the first match. The
// order file reader numbers lines from 0 within each list.
COrderData* COrderSection::FindOrder(const std::string& strListID, int nLineNo) const
{
    if (const CObList* pList = FindOrderList(strListID))
        for (CObject* p : *pList)
            if (static_cast<COrderData*>(p)->m_nLineNo == nLineNo)
                return static_cast<COrderData*>(p);
    return nullptr;
}

// Stops at the first line that is not done. False can mean that every line is done, that the list
// is empty or that the ID is unknown.
bool COrderSection::HasOpenOrders(const std::string& strListID) const
{
    if (const CObList* pList = FindOrderList(strListID))
        for (const CObject* p : *pList)
            if (!IsDone(static_cast<const COrderData*>(p)))
                return true;
    return false;
}

// Adds to aListIDs without clearing it, which lets CollectOpenLists gather several sections into
// one vector. The IDs follow the sequence of m_ListIDs.
bool COrderSection::CollectOpenOrderLists(std::vector<std::string>& aListIDs) const
{
    for (const std::string& strID : m_ListIDs)
        if (HasOpenOrders(strID))
            aListIDs.push_back(strID);
    return true;
}

// The section takes ownership of both pointers. A repeated ID replaces the old list but keeps its
// place: after replacing A in A, B the sequence is still A, B.
void COrderSection::AddOrderList(const std::string& strListID, CObList* pLines,
                                 COrderListAttr* pAttr)
{
    NoteOrderListChange();
    // The old list is deleted before the new one is stored, so pLines must not be the list already
    // held under this ID.
    if (CObject* const* ppOld = m_Lists.Find(strListID))
        DeleteObjectTree(*ppOld);
    else
        m_ListIDs.push_back(strListID);
    m_Lists.SetAt(strListID, pLines);
    if (CObject* const* ppOld = m_Attrs.Find(strListID))
        delete *ppOld;
    m_Attrs.SetAt(strListID, pAttr);
}

// ---- Order files --------------------------------------------------------------------------------

namespace
{
// The element names of the section kinds, in kind order; the unnamed list has none.
constexpr const char* SECTION_NAMES[COrderInfo::SectionKindCount] = {
    "InitializeSection",      "Man-OutOrderSection",
    "Device-OutOrderSection", "BranchSection",
    "Man-InOrderSection",     "Device-InOrderSection",
    "OptionSection",          "DepalletizeSection",
    "PickingSection",         "ReplenishSection",
    "AssortSection",          "AWHSection",
    "DeviceGenerateSection",  "QuvSection",
    "SorterSection",          "",
    "ArrivalSection",
};

// Skips null entries and hands on a reference, so the callbacks need no test of their own.
template <class F> void ForEachSection(const CObList& list, F&& f)
{
    for (CObject* p : list)
        if (p != nullptr)
            f(*static_cast<COrderSection*>(p));
}
} // namespace

COrderInfo::COrderInfo(std::string strID, const CDateTime& time, std::string strPurpose,
                       std::string strSubOrderID, std::string strProcessCode)
    : m_strID(std::move(strID)), m_Time(time), m_strPurpose(std::move(strPurpose)),
      m_strSubOrderID(std::move(strSubOrderID)), m_strProcessCode(std::move(strProcessCode))
{
}

// Each section deleted here clears itself and so raises the order list counter.
COrderInfo::~COrderInfo()
{
    for (CObList& list : m_Sections)
        DeleteObListObjects(list);
}

// The match is exact, including case, and -1 stands for an unknown name. The unnamed kind is
// passed over, so its number is never returned.
int COrderInfo::FindSectionKind(const std::string& strName)
{
    for (int i = 0; i < SectionKindCount; ++i)
        if (i != Unnamed && strName == SECTION_NAMES[i])
            return i;
    return -1;
}

void COrderInfo::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "COrderInfo"); // never looked at
    ar.Field(m_strText0);
    ar.Field(m_strID);
    ar.Field(m_Time);
    for (std::string* pText : {&m_strPurpose, &m_strSubOrderID, &m_strFilePath, &m_strProcessCode})
        ar.Field(*pText);
    // The lists are archived by position, which makes the kind numbers part of the stored format:
    // renumbering them would put the sections of earlier archives under other kinds.
    for (CObList& list : m_Sections)
        SerializeOwnedObList(ar, list, RUNTIME_CLASS(COrderSection));
}

// List IDs are checked for repeats only within a section when a file is read, so two sections may
// share one, and this sequence decides which is found. An ID in both Picking and AWH gives the
// Picking section. The unnamed kind is not searched.
COrderSection* COrderInfo::FindSectionWithList(const std::string& strListID) const
{
    static constexpr int aOrder[] = {Initialize,     ManOutOrder,   DeviceOutOrder, Branch,
                                     ManInOrder,     DeviceInOrder, Option,         Depalletize,
                                     Picking,        AWH,           Replenish,      Assort,
                                     DeviceGenerate, Quv,           Sorter,         Arrival};
    for (int nKind : aOrder)
        for (CObject* p : m_Sections[nKind])
            if (p != nullptr && static_cast<COrderSection*>(p)->HasOrderList(strListID))
                return static_cast<COrderSection*>(p);
    return nullptr;
}

// False means that the kind is unknown or is one of the four in-order and out-order kinds. True
// says only that the kind was searched, and aListIDs may have gained nothing. Master device, sub
// device and kubun must all match exactly.
bool COrderInfo::CollectOpenLists(const std::string& strKind, const std::string& strMaster,
                                  const std::string& strSub, const std::string& strKubun,
                                  std::vector<std::string>& aListIDs) const
{
    const int nKind = FindSectionKind(strKind);
    if (nKind < 0 || nKind == ManOutOrder || nKind == DeviceOutOrder || nKind == ManInOrder ||
        nKind == DeviceInOrder)
        return false;
    ForEachSection(m_Sections[nKind],
                   [&](const COrderSection& section)
                   {
                       if (section.m_strOrderMasterDevice == strMaster &&
                           section.m_strOrderSubDevice == strSub &&
                           section.m_strOrderKubun == strKubun)
                           section.CollectOpenOrderLists(aListIDs);
                   });
    return true;
}

COrderSection* COrderInfo::FindPickingSection(const std::string& strKind,
                                              const std::string& strSub) const
{
    // Takes the kind in lower case only, unlike CollectOpenLists, which expects the spelling
    // "PickingSection".
    if (strKind != "pickingsection")
        return nullptr;
    for (CObject* p : m_Sections[Picking])
        if (p != nullptr && static_cast<COrderSection*>(p)->m_strOrderSubDevice == strSub)
            return static_cast<COrderSection*>(p);
    return nullptr;
}

// Adds up quantities per key and product. The key is the route for nKeyKind 0, the bar code for 1
// and the destination for anything else. Entries already in totals are added to, so several kinds
// can share one map. The product maps made here pass to the caller, who must delete them.
void COrderInfo::AccumulateSectionTotals(int nKind, CMapStringToOb& totals, int nKeyKind) const
{
    ForEachSection(m_Sections[nKind],
                   [&](const COrderSection& section)
                   {
                       // Sections with any other kubun contribute nothing to the totals.
                       if (section.m_strOrderKubun != "01" && section.m_strOrderKubun != "03")
                           return;
                       for (const std::string& strListID : section.m_ListIDs)
                       {
                           const CObList* pList = section.FindOrderList(strListID);
                           // An ID without a list is skipped; loading does not compare m_ListIDs
                           // with the keys of m_Lists.
                           if (pList == nullptr)
                               continue;
                           for (const CObject* p : *pList)
                           {
                               const auto* pLine = static_cast<const COrderData*>(p);
                               const std::string& strKey = nKeyKind == 0 ? pLine->m_strRoute
                                                           : nKeyKind == 1
                                                               ? pLine->m_strBarCode
                                                               : pLine->m_strDestination;
                               // Lines that lack the chosen key are left out of the totals
                               // altogether. Whether a line is done plays no part.
                               if (strKey.empty())
                                   continue;
                               CMapStringToString* pProducts = nullptr;
                               if (CObject* const* ppProducts = totals.Find(strKey))
                                   pProducts = static_cast<CMapStringToString*>(*ppProducts);
                               else
                               {
                                   pProducts = new CMapStringToString;
                                   totals.SetAt(strKey, pProducts);
                               }
                               const std::string* pOld = pProducts->Find(pLine->m_strProductID);
                               // Totals are kept as decimal text because the map holds strings:
                               // quantities 3 and 5 of one product store "3" and then "8".
                               const int nTotal = (pOld != nullptr ? std::atoi(pOld->c_str()) : 0) +
                                                  pLine->m_nQuantity;
                               pProducts->SetAt(pLine->m_strProductID, std::to_string(nTotal));
                           }
                       }
                   });
}

// Appends to strOut. The whole summary is written twice, first by route and then by bar code, each
// time under its own heading.
void COrderInfo::WriteSummary(std::string& strOut) const
{
    static constexpr int aKinds[] = {Picking, Assort, Depalletize};
    const std::string aHeadings[2] = {LoadResourceString(788), LoadResourceString(789)};
    const int aKeyKinds[2] = {0, 1}; // route, bar code
    for (int nPass = 0; nPass < 2; ++nPass)
    {
        strOut += aHeadings[nPass];
        strOut += "JobID," + m_strID + "\n";
        for (int nKind : aKinds)
        {
            strOut += std::string("SectionName,") + SECTION_NAMES[nKind] + "\n";
            // A new map for each kind keeps the sections' totals apart; a shared one would repeat
            // the Picking sums under Assort.
            CMapStringToOb totals;
            AccumulateSectionTotals(nKind, totals, aKeyKinds[nPass]);
            for (const auto& [strKey, pProducts] : totals)
            {
                // One row per product: key R1, product P and total 8 give R1,P,8.
                for (const auto& [strProduct, strTotal] :
                     *static_cast<CMapStringToString*>(pProducts))
                    strOut += CsvField(strKey) + "," + CsvField(strProduct) + "," + strTotal + "\n";
                // Deleted once its rows are written, as AccumulateSectionTotals leaves the product
                // maps to its caller. Nothing reads totals after this loop.
                delete pProducts;
            }
        }
    }
}

void COrderInfo::CollectDestinations(std::vector<std::string>& aDestinations) const
{
    // One map serves all three kinds, so a destination found in both Picking and Assort is listed
    // once. The sums themselves are not used.
    CMapStringToOb totals;
    for (int nKind : {Picking, Assort, Depalletize})
        AccumulateSectionTotals(nKind, totals, 2);
    for (const auto& [strKey, pProducts] : totals)
    {
        aDestinations.push_back(strKey);
        delete pProducts;
    }
}

// Quotes a field only if it contains a comma, a quote or a line break, and doubles the quotes
// inside: a,b becomes "a,b" and a"b becomes "a""b". Anything else is returned unchanged.
std::string CsvField(const std::string& strField)
{
    if (strField.find_first_of(",\"\r\n") == std::string::npos)
        return strField;
    std::string strQuoted = "\"";
    for (char ch : strField)
        strQuoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return strQuoted + "\"";
}

// ---- Plain records ------------------------------------------------------------------------------

COutLabel::~COutLabel()
{
    DeleteObListObjects(m_Items);
}

// No version word precedes the fields, so the two texts and the list are the whole layout and
// their order is fixed.
void COutLabel::Serialize(CArchive& ar)
{
    ar.Field(m_strText1);
    ar.Field(m_strText2);
    SerializeOwnedObList(ar, m_Items);
}

// The number of texts is not stored; loading reads as many as the array has, so resizing the array
// changes the format.
void CPalletInfo::Serialize(CArchive& ar)
{
    for (std::string& strText : m_strTexts)
        ar.Field(strText);
}

CPalletProductsLinkInfo::~CPalletProductsLinkInfo()
{
    DeleteObListObjects(m_Products);
}

void CPalletProductsLinkInfo::Serialize(CArchive&)
{
    // Nothing is stored: the link lasts only while the run hands the pallet on.
}

// Every call adds an entry of its own: the same product given twice appears twice and the amounts
// are not summed. The destructor deletes the entries.
void CPalletProductsLinkInfo::AddProduct(const std::string& strProduct, std::int32_t nAmount)
{
    auto* pAmount = new CProductAmountInfo;
    pAmount->m_strProduct = strProduct;
    pAmount->m_nAmount = nAmount;
    m_Products.AddTail(pAmount);
}
