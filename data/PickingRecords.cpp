/*
 * Archive records of picking work, plus the step that turns a picking pattern into a column map.
 * Each record reads and writes itself in one fixed field order through the same Serialize code,
 * except the picking data list, which stores and loads by separate branches. LoadPickingPattern
 * ties the pattern side together: it looks a pattern up by name, drops it when its column numbers
 * do not fit the record row, and then builds the map. Pattern positions count from 1 while map
 * entries count from 0, so the two must not be mixed. Without a pattern the map sends each logical
 * column to itself.
 */
#include "data/PickingRecords.h"

#include "control/GLPickingPatternCatalogue.h"
#include "document/QoremuDoc.h"
#include "platform/Archive.h"

#include <algorithm>

#include "platform/Safeguards.h"

// The schema is 1 for each class, even for those whose layout has grown. Growth is tracked by the
// version word a record stores itself, as CPickingInfo does with versions 1 to 4.
IMPLEMENT_SERIAL(CPickingInfo, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CPickingPatternSectionInfo, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CPickingPatternInfo, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CPickingResultInfo, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CPickingReturnInfo, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CHikiDataListEntry, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CHikiKepnInfo, CObject, VERSIONABLE_SCHEMA | 1)

void RegisterPickingRecordClasses(CRuntimeRegistry& reg)
{
    // The same seven classes as in the IMPLEMENT_SERIAL list above; a new record class belongs in
    // both places.
    reg.Add<CPickingInfo>();
    reg.Add<CPickingPatternSectionInfo>();
    reg.Add<CPickingPatternInfo>();
    reg.Add<CPickingResultInfo>();
    reg.Add<CPickingReturnInfo>();
    reg.Add<CHikiDataListEntry>();
    reg.Add<CHikiKepnInfo>();
}

namespace
{
// These numbers are stored with each picking line, so an existing one must keep its meaning. A new
// field needs the next number here, a place after the present fields in Serialize, and a higher
// starting value of m_nVersion in the class.
enum : int
{
    PICKING_V1 = 1,             // location, product, three counts, case ID
    PICKING_V2_DESTINATION = 2, // + destination bar code, device, location, picking time
    PICKING_V3_KUBUN = 3,       // + three work classes
    PICKING_V4_SHIWAKE = 4,     // + sorting code
};

// Stored with each pattern in the same way. CPickingPatternInfo::Clear sets the newest number, so
// a new version has to be entered there too.
enum : int
{
    PATTERN_V1 = 1,       // everything up to the first flag
    PATTERN_V2_FLAG2 = 2, // + the second flag
};

// The logical column that each entry of a pattern's column positions places.
constexpr int RELOCATABLE_COLUMNS[15] = {0, 1, 2, 4, 3, 14, 11, 12, 13, 16, 17, 8, 9, 10, 15};
// The 13th and 14th column numbers default to 10 and 11: the defaults map each field to itself.
constexpr std::int32_t DEFAULT_COLUMN_POS[15] = {1,  2,  3,  5, 4,  15, 12, 13,
                                                 14, 17, 18, 9, 10, 11, 16};
// The index into the column positions that each key selector 1 to 6 reads.
int ColumnPosIndexOf(int nLogical)
{
    for (int i = 0; i < 15; ++i)
        if (RELOCATABLE_COLUMNS[i] == nLogical)
            return i;
    // Reached for a logical column that has no position entry, such as 5, 6 or 7. SelectColumn
    // uses the result as an index without a test, so each column in its selector table must also
    // be in RELOCATABLE_COLUMNS.
    return -1;
}
} // namespace

// ---- Picking line -------------------------------------------------------------------------------

void CPickingInfo::Serialize(CArchive& ar)
{
    // The version returned here decides about the later fields: the calls that pass nVer also name
    // the version that brought the field in. The order of the calls is the stored layout, so
    // fields must not be moved.
    const int nVer = ar.SerializeVersion(m_nVersion, "CPickingInfo");
    ar.Field(m_strLocation);
    ar.Field(m_strProductCode);
    ar.Field(m_nPickingCount);
    ar.Field(m_nStockCount);
    ar.Field(m_nOuterCount);
    ar.Field(m_strCaseID);
    ar.Field(nVer, PICKING_V2_DESTINATION, m_strDestBarCode);
    ar.Field(nVer, PICKING_V2_DESTINATION, m_strDestDevice);
    ar.Field(nVer, PICKING_V2_DESTINATION, m_strDestLocation);
    ar.Field(nVer, PICKING_V2_DESTINATION, m_nPickingTime);
    ar.Field(nVer, PICKING_V3_KUBUN, m_strKubun1);
    ar.Field(nVer, PICKING_V3_KUBUN, m_strKubun2);
    ar.Field(nVer, PICKING_V3_KUBUN, m_strKubun3);
    ar.Field(nVer, PICKING_V4_SHIWAKE, m_strShiwakeCode);
}

// Assigning a fresh object takes the initial values from the class declaration, so a member added
// there is reset without a change here. The version goes back to 4 as well.
void CPickingInfo::Clear()
{
    *this = CPickingInfo();
}

// Sets only the first six fields; destination, picking time, work classes and sorting code keep
// what they held.
void CPickingInfo::SetBasic(const std::string& strLocation, const std::string& strProductCode,
                            int nPickingCount, int nStockCount, int nOuterCount,
                            const std::string& strCaseID)
{
    m_strLocation = strLocation;
    m_strProductCode = strProductCode;
    m_nPickingCount = nPickingCount;
    m_nStockCount = nStockCount;
    m_nOuterCount = nOuterCount;
    m_strCaseID = strCaseID;
}

void CPickingInfo::GetBasic(std::string& strLocation, std::string& strProductCode,
                            int& nPickingCount, int& nStockCount, int& nOuterCount,
                            std::string& strCaseID) const
{
    strLocation = m_strLocation;
    strProductCode = m_strProductCode;
    nPickingCount = m_nPickingCount;
    nStockCount = m_nStockCount;
    nOuterCount = m_nOuterCount;
    strCaseID = m_strCaseID;
}

void CPickingInfo::GetAll(std::string& strLocation, std::string& strProductCode, int& nPickingCount,
                          int& nStockCount, int& nOuterCount, std::string& strCaseID,
                          std::string& strDestBarCode, std::string& strDestDevice,
                          std::string& strDestLocation, int& nPickingTime, std::string& strKubun1,
                          std::string& strKubun2, std::string& strKubun3,
                          std::string& strShiwakeCode) const
{
    // The first six come from GetBasic, the other eight are copied here, which makes the fourteen.
    GetBasic(strLocation, strProductCode, nPickingCount, nStockCount, nOuterCount, strCaseID);
    strDestBarCode = m_strDestBarCode;
    strDestDevice = m_strDestDevice;
    strDestLocation = m_strDestLocation;
    nPickingTime = m_nPickingTime;
    strKubun1 = m_strKubun1;
    strKubun2 = m_strKubun2;
    strKubun3 = m_strKubun3;
    strShiwakeCode = m_strShiwakeCode;
}

// The name must match exactly, including case, and an unknown name changes nothing. For example,
// "STOCK_COUNT" copies only m_nStockCount from values. The version is not among the named fields,
// so it stays even for "ALL".
void CPickingInfo::SetFields(const std::string& strField, const CPickingInfo& values)
{
    const bool bAll = strField.empty() || strField == "ALL";
    // The auto member pointer lets one lambda serve both the text and the integer fields.
    auto set = [&](const char* pszName, auto CPickingInfo::*pMember)
    {
        if (bAll || strField == pszName)
            this->*pMember = values.*pMember;
    };
    set("LOCATION", &CPickingInfo::m_strLocation);
    set("SYOUHIN_CODE", &CPickingInfo::m_strProductCode);
    set("PICKING_COUNT", &CPickingInfo::m_nPickingCount);
    set("STOCK_COUNT", &CPickingInfo::m_nStockCount);
    set("OUTER_COUNT", &CPickingInfo::m_nOuterCount);
    set("CASE_ID", &CPickingInfo::m_strCaseID);
    set("DEST_BARCODE", &CPickingInfo::m_strDestBarCode);
    set("DEST_DEVICE", &CPickingInfo::m_strDestDevice);
    set("DEST_LOCATION", &CPickingInfo::m_strDestLocation);
    set("PICKING_TIME", &CPickingInfo::m_nPickingTime);
    set("KUBUN1", &CPickingInfo::m_strKubun1);
    set("KUBUN2", &CPickingInfo::m_strKubun2);
    set("KUBUN3", &CPickingInfo::m_strKubun3);
    set("SHIWAKE_CODE", &CPickingInfo::m_strShiwakeCode);
}

// ---- Pattern sections ---------------------------------------------------------------------------

void CPickingPatternSectionInfo::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION,
                        "CPickingPatternSectionInfo"); // never looked at
    // The order of this list is the stored order of the five integers.
    for (std::int32_t* pn : {&m_nPrimaryKey, &m_nSecondaryKey, &m_nStage2, &m_nStage3, &m_nStage4})
        ar.Field(*pn);
}

void CPickingPatternSectionInfo::Clear()
{
    m_nPrimaryKey = m_nSecondaryKey = m_nStage2 = m_nStage3 = m_nStage4 = 0;
    m_nVersion = 1;
}

// Turns a key selector into a column in two steps: selector to logical column, then logical column
// to its entry in anColumnPos. With the default positions, selector 2 means logical column 4,
// which stands at index 3 and gives column 5. The result counts from 1, unlike the entries of
// BuildPickingColumnMap.
int CPickingPatternSectionInfo::SelectColumn(int nWhich, const std::int32_t (&anColumnPos)[15],
                                             int& nFlag) const
{
    // Set before the early returns, so the caller gets 0 along with -1.
    nFlag = 0;
    if (nWhich != 1 && nWhich != 2)
        return -1;
    // Selector 1 to 6: logical columns 0, 4, 16, 17, 3 and 14.
    static constexpr int aLogical[7] = {-1, 0, 4, 16, 17, 3, 14};
    const int nSelector = nWhich == 1 ? m_nPrimaryKey : m_nSecondaryKey;
    // An unset key is 0 and ends here too, so -1 covers both no key and a key outside 1 to 6.
    if (nSelector < 1 || nSelector > 6)
        return -1;
    if (nSelector == 3 || nSelector == 4)
        nFlag = 1;
    return anColumnPos[ColumnPosIndexOf(aLogical[nSelector])];
}

// ---- Patterns -----------------------------------------------------------------------------------

void CPickingPatternInfo::Clear()
{
    m_bPatternFlag = m_bPatternFlag2 = 0;
    m_strPatternName.clear();
    m_strPatternText.clear();
    std::fill(std::begin(m_nPatternMode), std::end(m_nPatternMode), 0);
    std::copy(std::begin(DEFAULT_COLUMN_POS), std::end(DEFAULT_COLUMN_POS),
              std::begin(m_nColumnPos));
    // With 18 data columns, logical columns 18 to 27 land on themselves. Together with the default
    // positions this makes a cleared pattern give the same map as no pattern at all.
    m_nDataColumnCount = 18;
    m_nVersion = PATTERN_V2_FLAG2;
}

void CPickingPatternInfo::CopyFrom(const CPickingPatternInfo& other)
{
    // Resets this object first, so its version becomes the newest one instead of the version of
    // other. For the same reason other must be a different object: its fields are read only after
    // the reset.
    Clear();
    m_strPatternName = other.m_strPatternName;
    m_strPatternText = other.m_strPatternText;
    std::copy(std::begin(other.m_nPatternMode), std::end(other.m_nPatternMode),
              std::begin(m_nPatternMode));
    std::copy(std::begin(other.m_nColumnPos), std::end(other.m_nColumnPos),
              std::begin(m_nColumnPos));
    // Copied key by key, which leaves the version of each target section as it is.
    for (int i = 0; i < 10; ++i)
    {
        const CPickingPatternSectionInfo& from = other.m_Sections[i];
        CPickingPatternSectionInfo& to = m_Sections[i];
        to.m_nPrimaryKey = from.m_nPrimaryKey;
        to.m_nSecondaryKey = from.m_nSecondaryKey;
        to.m_nStage2 = from.m_nStage2;
        to.m_nStage3 = from.m_nStage3;
        to.m_nStage4 = from.m_nStage4;
    }
    m_nDataColumnCount = other.m_nDataColumnCount;
    m_bPatternFlag = other.m_bPatternFlag;
    m_bPatternFlag2 = other.m_bPatternFlag2;
}

void CPickingPatternInfo::Serialize(CArchive& ar)
{
    const int nVer = ar.SerializeVersion(m_nVersion, "CPickingPatternInfo");
    ar.Field(m_strPatternName);
    ar.Field(m_strPatternText);
    for (std::int32_t& n : m_nPatternMode)
        ar.Field(n);
    for (std::int32_t& n : m_nColumnPos)
        ar.Field(n);
    // The ten sections are stored in place, each with its own version word, between the column
    // positions and the data column count. Changing the size of any of these arrays would shift
    // everything stored after it.
    for (CPickingPatternSectionInfo& section : m_Sections)
        section.Serialize(ar);
    ar.Field(m_nDataColumnCount);
    ar.Field(m_bPatternFlag);
    ar.Field(nVer, PATTERN_V2_FLAG2, m_bPatternFlag2);
}

CPickingPatternInfo::ColumnTable BuildPickingColumnMap(const CPickingPatternInfo* pPattern)
{
    CPickingPatternInfo::ColumnTable table{};
    // Starts from the identity, which is the whole answer without a pattern. With one, logical
    // columns 5, 6 and 7 still keep it, because no position entry places them.
    for (int k = 0; k < CPickingPatternInfo::LOGICAL_COLUMNS; ++k)
        table[static_cast<std::size_t>(k)] = k;
    if (pPattern == nullptr)
        return table;
    // Entry i places logical column RELOCATABLE_COLUMNS[i], not column i. Entry 3, for instance,
    // places logical column 4, and its default value 5 becomes map entry 4 after the step from
    // 1-based to 0-based.
    for (int i = 0; i < 15; ++i)
        table[static_cast<std::size_t>(RELOCATABLE_COLUMNS[i])] = pPattern->m_nColumnPos[i] - 1;
    // The last ten logical columns follow directly behind the data columns. With 30 data columns,
    // column 18 goes to 30 and column 27 to 39, the last place in a row of 40.
    for (int k = 18; k < CPickingPatternInfo::LOGICAL_COLUMNS; ++k)
        table[static_cast<std::size_t>(k)] = pPattern->m_nDataColumnCount + (k - 18);
    return table;
}

// ---- Results and returns ------------------------------------------------------------------------

void CPickingResultInfo::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION,
                        "CPickingResultInfo"); // never looked at
    // The stored order differs from the parameter order of Set and Get: integer 2 comes last here,
    // after text 3.
    ar.Field(m_strText1);
    ar.Field(m_strText2);
    ar.Field(m_nValue1);
    ar.Field(m_nValue3);
    ar.Field(m_nValue4);
    ar.Field(m_strText3);
    ar.Field(m_nValue2);
}

void CPickingResultInfo::Clear()
{
    m_strText1.clear();
    m_strText2.clear();
    m_strText3.clear();
    m_nValue1 = m_nValue2 = m_nValue3 = m_nValue4 = 0;
    m_nVersion = 1;
}

// Integer 2 comes before integer 1 in the parameters. All four are plain int, so a swapped pair in
// a call compiles without complaint.
void CPickingResultInfo::Set(const std::string& strText1, const std::string& strText2, int nValue2,
                             int nValue1, int nValue3, int nValue4, const std::string& strText3)
{
    m_strText1 = strText1;
    m_strText2 = strText2;
    m_nValue2 = nValue2;
    m_nValue1 = nValue1;
    m_nValue3 = nValue3;
    m_nValue4 = nValue4;
    m_strText3 = strText3;
}

void CPickingResultInfo::Get(std::string& strText1, std::string& strText2, int& nValue2,
                             int& nValue1, int& nValue3, int& nValue4, std::string& strText3) const
{
    strText1 = m_strText1;
    strText2 = m_strText2;
    nValue2 = m_nValue2;
    nValue1 = m_nValue1;
    nValue3 = m_nValue3;
    nValue4 = m_nValue4;
    strText3 = m_strText3;
}

void CPickingReturnInfo::Clear()
{
    m_strText1.clear();
    m_strText2.clear();
    m_strText3.clear();
    m_strText4.clear();
    m_nValue1 = m_nValue2 = 0;
    m_nVersion = 1;
}

void CPickingReturnInfo::Get(std::string& strDevice, std::string& strLocation,
                             std::string& strBarCode, std::string& strProduct, int& nPieces,
                             int& nExcess) const
{
    // The text numbers do not follow the parameter order: product is text 1, device 2, location 3
    // and bar code 4. Set uses the same pairing, and both must change together.
    strDevice = m_strText2;
    strLocation = m_strText3;
    strBarCode = m_strText4;
    strProduct = m_strText1;
    nPieces = m_nValue1;
    nExcess = m_nValue2;
}

void CPickingReturnInfo::Set(const std::string& strDevice, const std::string& strLocation,
                             const std::string& strBarCode, const std::string& strProduct,
                             int nPieces, int nExcess)
{
    m_strText1 = strProduct;
    m_strText2 = strDevice;
    m_strText3 = strLocation;
    m_strText4 = strBarCode;
    m_nValue1 = nPieces;
    m_nValue2 = nExcess;
}

void CPickingReturnInfo::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION,
                        "CPickingReturnInfo"); // never looked at
    for (std::string* pText : {&m_strText1, &m_strText2, &m_strText3, &m_strText4})
        ar.Field(*pText);
    ar.Field(m_nValue1);
    ar.Field(m_nValue2);
}

void LoadPickingPattern(const std::string& strName, std::unique_ptr<CPickingPatternInfo>& pattern,
                        CPickingPatternInfo::ColumnTable& columns, CQoremuDoc* pDocument)
{
    // The lookup fills an existing object, so one is made first; an object passed in is reused.
    if (pattern == nullptr)
        pattern = std::make_unique<CPickingPatternInfo>();
    const bool bFound = FindPickingPattern(pDocument, strName, *pattern) != 0;
    std::string strReason;
    if (bFound && !IsPickingPatternUsable(*pattern, strReason))
    {
        // Its columns would be read and written outside the record rows: not taken.
        if (pDocument != nullptr)
            pDocument->TraceEvent("Picking pattern " + strName + " refused: " + strReason, 1, 6,
                                  nullptr);
        pattern.reset();
    }
    if (!bFound)
        pattern.reset();
    // Runs in every case, after any refused or missing pattern has been dropped. The pointer is
    // then null and columns becomes the identity, so no entries of an earlier pattern remain.
    columns = BuildPickingColumnMap(pattern.get());
}

namespace
{
// Records made under a pattern hold its data columns and ten more (logical fields 18 to 27).
constexpr int kMaxDataColumns = 1000;
} // namespace

bool IsPickingPatternUsable(const CPickingPatternInfo& pattern, std::string& strReason)
{
    const int n = pattern.m_nDataColumnCount;
    // Tested before the positions, because their upper limit is worked out from n.
    if (n < 0 || n > kMaxDataColumns)
    {
        strReason = "its column count " + std::to_string(n) + " is out of range.";
        return false;
    }
    // A row has n data columns and ten more, so with n = 18 column 28 passes and 29 is refused.
    // The first bad column ends the check and is the one named; on success strReason is left
    // untouched.
    for (const std::int32_t c : pattern.m_nColumnPos)
        if (c < 1 || c > n + 10)
        {
            strReason = "its column " + std::to_string(c) + " lies beyond the record row.";
            return false;
        }
    return true;
}

bool IsPickingColumnMapUsable(const CPickingPatternInfo::ColumnTable& columns)
{
    // The map does not carry its pattern's column count, so the widest allowed row is the limit:
    // 1000 data columns and ten more give 0-based columns 0 to 1009.
    return std::all_of(columns.begin(), columns.end(),
                       [](int c) { return c >= 0 && c <= kMaxDataColumns + 9; });
}

// ---- Picking data lists
// ---------------------------------------------------------------------------

void CHikiDataListEntry::Serialize(CArchive& ar)
{
    // No version word: texts 1 to 13 in order; 14 and 15 stay with the object.
    for (int i = 0; i < STORED_TEXTS; ++i)
        ar.Field(m_aTexts[static_cast<std::size_t>(i)]);
}

CHikiKepnInfo::~CHikiKepnInfo()
{
    // Nothing else holds the objects read with the record: they go with it rather than leak.
    DeleteObListObjects(m_List);
}

void CHikiKepnInfo::Serialize(CArchive& ar)
{
    // No version word: the object list alone.
    if (ar.IsStoring())
    {
        m_List.Serialize(ar);
        return;
    }
    // Loading goes object by object instead of through the list, so that each one can be checked
    // and claimed. It must read the layout the storing branch writes. Objects are added behind
    // whatever the list already holds.
    const std::uint32_t nCount = ar.ReadCount();
    // The count comes from the file, so it is checked before the loop relies on it.
    ar.CheckCount(nCount, 2);
    for (std::uint32_t i = 0; i < nCount; ++i)
    {
        CObject* pObject = ar.ReadObject(RUNTIME_CLASS(CObject));
        // A list inside a list could hold its own holder and be deleted twice.
        if (pObject != nullptr && pObject->IsKindOf(RUNTIME_CLASS(CHikiKepnInfo)))
            throw CArchiveException(CArchiveException::badClass,
                                    "The model file is damaged: a picking data list holds "
                                    "another picking data list.");
        // Claimed first, so the list is the only owner of what it holds.
        ar.ClaimOwnership(pObject);
        // A null object passes the class check above and is added as well, so the list grows by
        // exactly nCount entries.
        m_List.AddTail(pObject);
    }
}
