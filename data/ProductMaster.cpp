// The product master: what a product's pack levels look like and how long they take to handle,
// read from XML product-master files.
#include "data/DataRecords.h"
#include "platform/Cp932.h"
#include "platform/Messages.h"
#include "platform/Text.h"
#include "platform/XmlDocument.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/Safeguards.h"

namespace
{
// Message ids for reading and look-up. The last two follow the message of the fault itself when a
// document is refused.
constexpr unsigned IDS_NO_PRODUCT_DATA = 567;
constexpr unsigned IDS_PRODUCT_REPEATED = 568;
constexpr unsigned IDS_STYLE_UNCLEAR = 569;
constexpr unsigned IDS_PRODUCT_UNDEFINED = 570;
constexpr unsigned IDS_PRODUCT_NOT_REGISTERED = 571;
constexpr unsigned IDS_PRODUCT_FILE_FORMAT = 572;
constexpr unsigned IDS_PRODUCT_FILE_UNREADABLE = 573;

// Same order as OFFSET_NAMES: x, y, z, then rx, ry, rz, then sx, sy, sz. The last three start at
// 1, the others at 0.
constexpr float DEFAULT_OFFSETS[9] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};

// The values are also the indexes into SLevelData::aTimes and follow the order of TIME_NAMES.
// ApplyLevel counts from the first to the last, so they must stay without gaps.
enum : int
{
    TIME_PICK = 0,
    PRODUCT_MASTER_TIME_CHECK = 1,
    PRODUCT_MASTER_TIME_PENALTY = 2,
    TIME_ASSORT = 3,
};

// 0 bara, 1 inner, 2 outer for the level's name in any case; -1 for another text.
int LevelOfStyle(const std::string& strStyle)
{
    const std::string strLower = qtext::ToLower(strStyle);
    return strLower == "bara" ? 0 : strLower == "inner" ? 1 : strLower == "outer" ? 2 : -1;
}

// Divisions by a piece count: a count below 1 from a file counts as one piece.
int AtLeastOne(int n)
{
    return n < 1 ? 1 : n;
}

float ToFloat(const std::string& strText)
{
    return static_cast<float>(qtext::Atof(strText));
}

// The attribute's number as a float; a number too large for one (infinite as read) is no size,
// time or colour a load could have: the attribute counts as not given, after its message.
bool ToFiniteFloat(const char* pszName, const std::string& strText, float& f)
{
    f = ToFloat(strText);
    return std::isfinite(f) || ReportMissingXmlAttribute(pszName);
}

// A required attribute: false after message 589 when absent.
bool RequireAttribute(const CXmlElement& element, const char* pszName, std::string& strValue)
{
    return GetXmlAttribute(element, pszName, strValue) || ReportMissingXmlAttribute(pszName);
}

// Carries one data element from ReadLevelData to ApplyLevel. One object serves all data elements
// of a master, so whatever ReadLevelData does not set again still holds the value of the element
// before.
struct SLevelData
{
    float fLength = 0.0f, fWidth = 0.0f, fHeight = 0.0f, fVolume = 0.0f;
    int nCount = 1;
    int nFormId = 0, nFormParam = 0;
    std::string strFormFile;
    // Set once the form gives at least one offset itself; only then does ApplyLevel store the
    // nine.
    bool bOffsets = false;
    float aOffsets[9] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    float aTimes[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // pick, check, penalty, assort
    float fRed = 0.0f, fGreen = 0.0f, fBlue = 0.0f;
};

// One "data" element; false (after its message) when a required part is missing.
bool ReadLevelData(const CXmlElement& data, const std::string& strName, bool bContainer,
                   SLevelData& level)
{
    std::string strValue;
    // The size is needed in every data element. Volume, baracount, form and color may be left out,
    // but one that is there must carry its required attributes, or the read ends.
    const CXmlElement size = data.FindFirst("size");
    if (size.IsNull())
        return ReportMissingXmlElement("size");
    if (!RequireAttribute(size, "length", strValue) ||
        !ToFiniteFloat("length", strValue, level.fLength))
        return false;
    if (!RequireAttribute(size, "width", strValue) ||
        !ToFiniteFloat("width", strValue, level.fWidth))
        return false;
    if (!RequireAttribute(size, "height", strValue) ||
        !ToFiniteFloat("height", strValue, level.fHeight))
        return false;

    // The volume of the box, unless a volume element gives another: 10 x 20 x 30 makes 6000, and
    // an amount of 5500 replaces it.
    level.fVolume = level.fLength * level.fWidth * level.fHeight;
    if (const CXmlElement volume = data.FindFirst("volume"))
    {
        if (!RequireAttribute(volume, "amount", strValue) ||
            !ToFiniteFloat("amount", strValue, level.fVolume))
            return false;
    }
    level.nCount = 1;
    if (const CXmlElement count = data.FindFirst("baracount"))
    {
        if (!RequireAttribute(count, "count", strValue))
            return false;
        // Stored as read, even when 0 or negative; code that divides by the count has to raise it
        // to 1 first, as SplitQuantity does.
        level.nCount = qtext::Atoi(strValue);
    }

    // The form is cleared first because the object is reused; without this an inner that has no
    // form would take over the form of the bara read before it.
    level.nFormId = 0;
    level.nFormParam = 0;
    level.strFormFile.clear();
    level.bOffsets = false;
    if (const CXmlElement form = data.FindFirst("form"))
    {
        if (!RequireAttribute(form, "id", strValue))
            return false;
        // A negative id becomes 0, the same as having no form element. The parameter next to it is
        // not limited.
        level.nFormId = std::max(0, qtext::Atoi(strValue));
        if (!RequireAttribute(form, "param1", strValue))
            return false;
        level.nFormParam = qtext::Atoi(strValue);
        GetXmlAttribute(form, "filepath", level.strFormFile);
        static constexpr const char* OFFSET_NAMES[9] = {"offset_x",  "offset_y",  "offset_z",
                                                        "offset_rx", "offset_ry", "offset_rz",
                                                        "offset_sx", "offset_sy", "offset_sz"};
        for (int i = 0; i < 9; ++i)
        {
            // The default goes in first and a given attribute replaces it. A form that names only
            // offset_sx as 2 ends with 0, 0, 0, 0, 0, 0, 2, 1, 1.
            level.aOffsets[i] = DEFAULT_OFFSETS[i];
            if (GetXmlAttribute(form, OFFSET_NAMES[i], strValue))
            {
                if (!ToFiniteFloat(OFFSET_NAMES[i], strValue, level.aOffsets[i]))
                    return false;
                level.bOffsets = true;
            }
        }
    }

    // A container master without times keeps those of its previous data element.
    if (const CXmlElement simulation = data.FindFirst("simulation"))
    {
        static constexpr const char* TIME_NAMES[4] = {"picktime", "checktime", "penaltytime",
                                                      "assorttime"};
        static constexpr float TIME_DEFAULTS[4] = {1.0f, 1.0f, 0.0f, 1.0f};
        for (int i = 0; i < 4; ++i)
        {
            // Starting from the default keeps an earlier element's time from showing through once
            // a simulation element is present. With only checktime given as 3, the four times are
            // 1, 3, 0 and 1.
            level.aTimes[i] = TIME_DEFAULTS[i];
            if (GetXmlAttribute(simulation, TIME_NAMES[i], strValue) &&
                !ToFiniteFloat(TIME_NAMES[i], strValue, level.aTimes[i]))
                return false;
        }
    }
    else if (!bContainer)
        return ReportMissingXmlElement("simulation");

    // A color element must give all three parts. Without one the colour comes from the product
    // name, so all such levels of a product look alike.
    if (const CXmlElement color = data.FindFirst("color"))
    {
        float* aColour[3] = {&level.fRed, &level.fGreen, &level.fBlue};
        static constexpr const char* COLOUR_NAMES[3] = {"red", "green", "blue"};
        for (int i = 0; i < 3; ++i)
        {
            if (!RequireAttribute(color, COLOUR_NAMES[i], strValue) ||
                !ToFiniteFloat(COLOUR_NAMES[i], strValue, *aColour[i]))
                return false;
        }
    }
    else
        CProductMasterDB::ProductColorFromName(strName, level.fRed, level.fGreen, level.fBlue);
    return true;
}

// Writes one level into the product; the size setter also marks the level as defined. When two
// data elements name the same style, the later one overwrites the earlier, except that offsets
// stay when the later one gives none.
void ApplyLevel(CProductMaster& product, int nLevel, const SLevelData& level,
                const std::string& strCategory)
{
    product.SetUnitSizeAndVolume(nLevel, level.fLength, level.fWidth, level.fHeight, level.fVolume);
    product.SetUnitCount(nLevel, level.nCount);
    for (int nKind = TIME_PICK; nKind <= TIME_ASSORT; ++nKind)
        product.SetUnitTime(nLevel, nKind, level.aTimes[nKind]);
    product.SetUnitColor(nLevel, level.fRed, level.fGreen, level.fBlue);
    product.SetFormId(nLevel, level.nFormId);
    product.SetFormParam(nLevel, level.nFormParam);
    product.SetFormFilePath(nLevel, level.strFormFile);
    product.SetCategory(strCategory);
    // A level left without offsets is answered with the defaults by GetFormOffsets.
    if (level.bOffsets)
        product.SetFormOffsets(nLevel, level.aOffsets);
}

// The productMaster elements below the root; false at the first fault (after its message).
bool ReadProductMasterList(const CXmlElement& root, CProductMasterDB& db)
{
    if (!CheckXmlElementName(root, "ProductMasterList"))
        return false;
    const std::vector<CXmlElement> aMasters = root.GetElementsByTagName("productMaster");
    if (aMasters.empty())
    {
        ShowMessageBox(IDS_NO_PRODUCT_DATA);
        return false;
    }
    // Each master goes into the table as soon as it is complete. A fault in the third therefore
    // leaves the first two registered, although the result is false.
    for (const CXmlElement& master : aMasters)
    {
        const CXmlElement product = master.FindFirst("product");
        if (product.IsNull())
            return ReportMissingXmlElement("product");
        std::string strName, strCategory, strDefault, strType;
        if (!RequireAttribute(product, "name", strName))
            return false;
        qtext::Trim(strName);
        GetXmlAttribute(product, "category", strCategory);
        qtext::Trim(strCategory);
        GetXmlAttribute(product, "default", strDefault);
        GetXmlAttribute(product, "type", strType);
        // Only "ContainerMaster" makes a container master; any other type is a product master.
        const bool bContainer = strType == "ContainerMaster";
        // The first master of a name wins. This also covers names from a file read earlier, since
        // the table is not emptied here. A repeat is reported and skipped, and unlike the other
        // faults it does not end the read.
        if (db.Contains(strName))
        {
            ShowMessageBox(
                qtext::Format(LoadResourceString(IDS_PRODUCT_REPEATED).c_str(), strName.c_str()));
            continue;
        }
        const std::vector<CXmlElement> aData = master.GetElementsByTagName("data");
        if (aData.empty())
            return ReportMissingXmlElement("data");
        // Owned here until all levels are read, so each early return below also frees the
        // half-filled product.
        auto pProduct = std::make_unique<CProductMaster>();
        // Has to stay outside the loop over the data elements: a container master's element
        // without times relies on what the previous one left here.
        SLevelData level;
        for (const CXmlElement& data : aData)
        {
            std::string strStyle;
            if (!RequireAttribute(data, "style", strStyle))
                return false;
            if (!ReadLevelData(data, strName, bContainer, level))
                return false;
            const int nLevel = LevelOfStyle(strStyle);
            if (nLevel < 0)
            {
                ShowMessageBox(IDS_STYLE_UNCLEAR);
                return false;
            }
            ApplyLevel(*pProduct, nLevel, level, strCategory);
        }
        // Checked before the table takes the product, so one without any defined level is never
        // registered.
        if (!pProduct->HasAnyLevel())
        {
            ShowMessageBox(IDS_PRODUCT_UNDEFINED);
            return false;
        }
        // AddProduct refuses only a null pointer or a known name, and both are ruled out by now,
        // so the released object always finds its new holder.
        CProductMaster* pAdded = pProduct.release();
        db.AddProduct(strName, pAdded);
        // With several masters marked as default the last one read counts, also across files.
        // FindProductMaster falls back on it for unknown names.
        if (qtext::ToLower(strDefault) == "true")
            db.m_pDefault = pAdded;
    }
    return true;
}
} // namespace

// ---- CProductMaster -----------------------------------------------------------------------------

void CProductMaster::Reset()
{
    for (CLevel& level : m_Levels)
        level = CLevel();
    m_strCategory.clear();
    // These are the bits SetUnitSize sets, one per level; a level counts as defined again only
    // once it is given a size.
    m_nDefinedLevels = 0;
    m_nVersion = 4;
}

void CProductMaster::GetUnitSize(int nLevel, float& fLength, float& fWidth, float& fHeight) const
{
    const CLevel& level = Level(nLevel);
    fLength = level.m_fLength;
    fWidth = level.m_fWidth;
    fHeight = level.m_fHeight;
}

void CProductMaster::GetUnitSizeAndVolume(int nLevel, float& fLength, float& fWidth, float& fHeight,
                                          float& fVolume) const
{
    GetUnitSize(nLevel, fLength, fWidth, fHeight);
    fVolume = Level(nLevel).m_fVolume;
}

// Leaves the volume as it was, so a changed size needs SetUnitSizeAndVolume or a volume set
// separately to keep the two in step.
void CProductMaster::SetUnitSize(int nLevel, float fLength, float fWidth, float fHeight)
{
    CLevel& level = Level(nLevel);
    level.m_fLength = fLength;
    level.m_fWidth = fWidth;
    level.m_fHeight = fHeight;
    // One bit per level: 1, 2 and 4. The level is limited to 0 to 2 first, because a shift by a
    // negative number is undefined; level 5 sets bit value 4.
    m_nDefinedLevels |= 1 << (nLevel < 0 ? 0 : nLevel > 2 ? 2 : nLevel);
}

void CProductMaster::SetUnitSizeAndVolume(int nLevel, float fLength, float fWidth, float fHeight,
                                          float fVolume)
{
    SetUnitSize(nLevel, fLength, fWidth, fHeight);
    SetUnitVolume(nLevel, fVolume);
}

// An unknown kind answers 0, and SetUnitTime ignores one, so a wrong kind shows up only as a
// missing time.
float CProductMaster::GetUnitTime(int nLevel, int nKind) const
{
    const CLevel& level = Level(nLevel);
    switch (nKind)
    {
    case TIME_PICK:
        return level.m_fPickTime;
    case PRODUCT_MASTER_TIME_CHECK:
        return level.m_fCheckTime;
    case PRODUCT_MASTER_TIME_PENALTY:
        return level.m_fPenaltyTime;
    case TIME_ASSORT:
        return level.m_fAssortTime;
    default:
        return 0.0f;
    }
}

void CProductMaster::SetUnitTime(int nLevel, int nKind, float fTime)
{
    CLevel& level = Level(nLevel);
    // Picks the field by the same kinds as GetUnitTime. A new kind needs its branch in both
    // methods and must fall inside the range ApplyLevel runs through.
    float* pTime = nKind == TIME_PICK                     ? &level.m_fPickTime
                   : nKind == PRODUCT_MASTER_TIME_CHECK   ? &level.m_fCheckTime
                   : nKind == PRODUCT_MASTER_TIME_PENALTY ? &level.m_fPenaltyTime
                   : nKind == TIME_ASSORT                 ? &level.m_fAssortTime
                                                          : nullptr;
    if (pTime != nullptr)
        *pTime = fTime;
}

void CProductMaster::GetUnitColor(int nLevel, float& fRed, float& fGreen, float& fBlue) const
{
    const CLevel& level = Level(nLevel);
    fRed = level.m_fRed;
    fGreen = level.m_fGreen;
    fBlue = level.m_fBlue;
}

void CProductMaster::SetUnitColor(int nLevel, float fRed, float fGreen, float fBlue)
{
    CLevel& level = Level(nLevel);
    level.m_fRed = fRed;
    level.m_fGreen = fGreen;
    level.m_fBlue = fBlue;
}

void CProductMaster::GetFormOffsets(int nLevel, float aOffsets[9]) const
{
    // Stored offsets count only as a full set of nine; otherwise all nine defaults are given,
    // never a mixture.
    const std::vector<float>& aStored = Level(nLevel).m_aFormOffsets;
    for (std::size_t i = 0; i < 9; ++i)
        aOffsets[i] = aStored.size() == 9 ? aStored[i] : DEFAULT_OFFSETS[i];
}

// The caller must pass at least nine floats: the 9 in the parameter is not enforced by the
// language, and all nine are copied.
void CProductMaster::SetFormOffsets(int nLevel, const float aOffsets[9])
{
    Level(nLevel).m_aFormOffsets.assign(aOffsets, aOffsets + 9);
}

// Uses no unit larger than nLevel. With 1, 12 and 48 pieces to the three levels, 130 pieces give 2
// outer, 2 inner and 10 bara at level 2, 10 inner and 10 bara at level 1, and 130 bara at level 0.
bool CProductMaster::SplitQuantity(int nQuantity, int nLevel, int& nBara, int& nInner,
                                   int& nOuter) const
{
    nBara = nInner = nOuter = 0;
    // Units of at least 1 rule out a division by 0. They also make a quantity of 0 or less fail
    // each test below, so the three results stay 0.
    const int nUnit0 = AtLeastOne(m_Levels[0].m_nPieces);
    const int nUnit1 = AtLeastOne(m_Levels[1].m_nPieces);
    const int nUnit2 = AtLeastOne(m_Levels[2].m_nPieces);
    int q = nQuantity;
    if (nLevel == 2 && q >= nUnit2)
    {
        nOuter = q / nUnit2;
        q -= nOuter * nUnit2;
    }
    if ((nLevel == 1 || nLevel == 2) && q >= nUnit1)
    {
        nInner = q / nUnit1;
        q -= nInner * nUnit1;
    }
    if (q >= nUnit0)
        nBara = q / nUnit0;
    return true;
}

// ---- CProductMasterDB look-ups ------------------------------------------------------------------

CProductMaster* CProductMasterDB::FindProductMaster(const std::string& strName) const
{
    // An empty table gives null without a message, so look-ups made before any product is read
    // stay quiet.
    if (m_Products.GetCount() == 0)
        return nullptr;
    if (CObject* const* pp = m_Products.Find(strName))
        return static_cast<CProductMaster*>(*pp);
    // The default is tried only after the exact name. Once one is set, an unknown name no longer
    // gives null or a message, and the look-ups below answer with the default's values.
    if (m_pDefault != nullptr)
        return m_pDefault;
    ShowMessageBox(
        qtext::Format(LoadResourceString(IDS_PRODUCT_NOT_REGISTERED).c_str(), strName.c_str()));
    return nullptr;
}

bool CProductMasterDB::GetProductText(const std::string& strName, std::string& strText) const
{
    const CProductMaster* pProduct = FindProductMaster(strName);
    if (pProduct == nullptr)
        return false;
    strText = pProduct->GetCategory();
    return true;
}

// An answer of 0 means the product was not found or its count is 0; CreateCartonsForOrder and
// TakeCartonsForOrder skip such order lines.
int CProductMasterDB::GetUnitCount(const std::string& strName, int nLevel) const
{
    const CProductMaster* pProduct = FindProductMaster(strName);
    return pProduct != nullptr ? pProduct->GetUnitCount(nLevel) : 0;
}

int CProductMasterDB::GetUnitCountByStyle(const std::string& strName,
                                          const std::string& strStyle) const
{
    // An unclear style ends here with 0, before any look-up, so no message about the product
    // appears.
    const int nLevel = LevelOfStyle(strStyle);
    return nLevel < 0 ? 0 : GetUnitCount(strName, nLevel);
}

float CProductMasterDB::GetUnitValue(const std::string& strName, int nLevel, int nKind,
                                     int nAddPenalty) const
{
    const CProductMaster* pProduct = FindProductMaster(strName);
    if (pProduct == nullptr)
        return 0.0f;
    float fValue = pProduct->GetUnitTime(nLevel, nKind);
    // Only a value above 0 adds the penalty, so -1 adds nothing; LevelCheckTime, by contrast, adds
    // it for any value but 0.
    if (nAddPenalty > 0)
        fValue += pProduct->GetUnitTime(nLevel, PRODUCT_MASTER_TIME_PENALTY);
    return fValue;
}

float CProductMasterDB::GetUnitVolume(const std::string& strName, int nLevel) const
{
    const CProductMaster* pProduct = FindProductMaster(strName);
    return pProduct != nullptr ? pProduct->GetUnitVolume(nLevel) : 0.0f;
}

// Takes the level before the quantity, the reverse of CProductMaster::SplitQuantity. Both are int,
// so the compiler does not notice a swap. When the product is not found the three results are left
// untouched.
bool CProductMasterDB::SplitQuantity(const std::string& strName, int nLevel, int nQuantity,
                                     int& nBara, int& nInner, int& nOuter) const
{
    const CProductMaster* pProduct = FindProductMaster(strName);
    return pProduct != nullptr && pProduct->SplitQuantity(nQuantity, nLevel, nBara, nInner, nOuter);
}

// After true the table holds the pointer; after false the object is still the caller's. A known
// name is never replaced, so it keeps leading to the same product.
bool CProductMasterDB::AddProduct(const std::string& strName, CProductMaster* pProduct)
{
    if (pProduct == nullptr || Contains(strName))
        return false;
    m_Products.SetAt(strName, pProduct);
    return true;
}

void CProductMasterDB::ProductColorFromName(const std::string& strName, float& fRed, float& fGreen,
                                            float& fBlue)
{
    // The mix is over the name's bytes as the product files and the warehouse system hold them
    // (code page 932), so a name gives the same colour whatever encoding memory uses; a name that
    // code page cannot hold is mixed over its own bytes.
    std::string strBytes;
    if (!Utf8ToCp932(strName, strBytes))
        strBytes = strName;
    // Three running sums; the bytes are dealt out in turn, so bytes 0, 3, 6 go to a[0], bytes 1,
    // 4, 7 to a[1] and the rest to a[2].
    int a[3] = {0, 0, 0};
    for (std::size_t i = 0; i < strBytes.size(); ++i)
    {
        // Plain char may be signed or unsigned depending on the platform; the cast fixes it, so a
        // name gives the same colour everywhere. Byte 0x83 counts as -125 and takes a sum of 0 to
        // -5.
        const int nByte = static_cast<signed char>(strBytes[i]);
        int& ak = a[i % 3];
        ak = (ak + nByte) % 10; // the remainder keeps the sign of the dividend
    }
    // The third sum makes red and the first blue. "AB1" has the bytes 65, 66 and 49, which leave
    // 5, 6 and 9: red 0.83, green 0.62, blue 0.55. An empty name gives 0.2 for all three.
    fRed = static_cast<float>(a[2] * 0.07 + 0.2);
    fGreen = static_cast<float>(a[1] * 0.07 + 0.2);
    fBlue = static_cast<float>(a[0] * 0.07 + 0.2);
}

// ---- Product-master files -----------------------------------------------------------------------

bool CProductMasterDB::ReadProductMasterFile(const std::string& strPath)
{
    CXmlDocument document;
    // A file that cannot be loaded shows this one message; faults in its content are reported by
    // ReadProductMasterDocument.
    if (!LoadXmlDocument(strPath, document))
    {
        ShowMessageBox(IDS_PRODUCT_FILE_UNREADABLE);
        return false;
    }
    return ReadProductMasterDocument(document);
}

bool CProductMasterDB::ReadProductMasterDocument(const CXmlDocument& document)
{
    // The fault has shown its own message by now, and the two general ones follow it. m_bLoaded is
    // not reset, so a table that was loaded before still counts as loaded.
    if (!ReadProductMasterList(document.GetRoot(), *this))
    {
        ShowMessageBox(IDS_PRODUCT_FILE_FORMAT);
        ShowMessageBox(IDS_PRODUCT_FILE_UNREADABLE);
        return false;
    }
    m_bLoaded = 1;
    return true;
}
