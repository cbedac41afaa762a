/*
 * Turns the group pairs of a drawing's TABLES, OBJECTS and BLOCKS sections into records, finds
 * layers and line types by name, and gives the records their archive form. A section reader looks
 * for the group-0 pair that opens a record and hands the pairs behind it to a filler, which makes
 * the record and enters it in the data entry. Layers, styles and line types get a numbered array
 * slot and a name in a map; dimension styles, multiline styles and blocks are held by their map
 * alone. Line types have to be entered before the layers and multiline styles that name them, and
 * layers before blocks.
 */
#include "dxf/DXFTableRecords.h"

#include "dxf/DXFAnnotationRecords.h"
#include "dxf/DXFArchiveHelpers.h"
#include "dxf/DXFEntityFilling.h"
#include "dxf/DXFEntityRecords.h"
#include "platform/Text.h"

#include <cmath>

#include "platform/Safeguards.h"

IMPLEMENT_SERIAL(CLayerEntry, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CStyleEntry, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CLTypeEntry, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CDimensionStyleEntry, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CMLineStyleEntry, CObject, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CBlockEntry, CObject, VERSIONABLE_SCHEMA | 1)

void RegisterDXFTableClasses(CRuntimeRegistry& reg)
{
    reg.Add<CLayerEntry>();
    reg.Add<CStyleEntry>();
    reg.Add<CLTypeEntry>();
    reg.Add<CDimensionStyleEntry>();
    reg.Add<CMLineStyleEntry>();
    reg.Add<CBlockEntry>();
}

// ---- Archive forms ------------------------------------------------------------------------------
// Each table record's version word is read and dropped: no version ever changed a layout, so a
// record of any version reads alike and keeps the version it was made with.

void CLayerEntry::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CLayerEntry");
    // The order of these calls is the stored layout, for writing and reading alike. The name and
    // the slot are left out, so loading leaves both as they were.
    ar.Field(m_nLTypeIndex);
    dxfar::Colour(ar, m_nColour);
}

void CStyleEntry::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CStyleEntry");
    ar.Field(m_nStyleIndex);
    ar.Field(m_strName);
    ar.Field(m_strFontFile);
    ar.Field(m_strBigFontFile);
    ar.Field(m_nFlags);
    ar.Field(m_nExtendedValue);
    ar.Field(m_fFixedHeight);
    ar.Field(m_fWidthFactor);
    ar.Field(m_fObliqueAngle);
    ar.Field(m_nGenerationFlags);
}

// Splits the value into four bytes, highest first: 0x12345678 gives 0x12, 0x34, 0x56, 0x78. The
// shifts work on an unsigned copy, so a negative value splits by its bit pattern: -1 gives four
// times 255.
void CStyleEntry::SetExtendedValue(std::int32_t nValue)
{
    m_nExtendedValue = nValue;
    const auto nBits = static_cast<std::uint32_t>(nValue);
    for (int i = 0; i < 4; ++i)
        m_nExtendedBytes[i] = static_cast<std::int32_t>((nBits >> (24 - 8 * i)) & 0xFFu);
}

void CLTypeEntry::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CLTypeEntry");
    ar.Field(m_fPatternLength);
    // Has no group code that fills it here, but holds a place in the layout: without it the fields
    // behind it would be read from the wrong position.
    ar.Field(m_nUnused);
    dxfar::Values(ar, m_aDashes);
    dxfar::Values(ar, m_aTypes);
    ar.Field(m_strName);
    ar.Field(m_nElements);
    ar.Field(m_nDashesRead);
    ar.Field(m_nLTypeIndex);
}

void CDimensionStyleEntry::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CDimensionStyleEntry");
    ar.Field(m_fArrowSize);
    ar.Field(m_strName);
    ar.Field(m_fScale);
    ar.Field(m_fTextPlacement);
}

void CMLineStyleEntry::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CMLineStyleEntry");
    ar.Field(m_nFlags);
    ar.Field(m_strName);
    ar.Field(m_nOffsetsRead);
    dxfar::Colour(ar, m_nFillColour);
    ar.Field(m_nUnused);
    dxfar::Words(ar, m_aColours);
    dxfar::Values(ar, m_aLTypes);
    dxfar::Values(ar, m_aOffsets);
}

// The lists hold plain pointers, so their entries are deleted before the list itself. A list that
// was never made is null and must not be dereferenced; deleting the null pointer afterwards does
// nothing.
CBlockEntry::~CBlockEntry()
{
    delete m_pEntities;
    for (CObList* pList : {m_pInserts, m_pTexts, m_pMTexts})
    {
        if (pList != nullptr)
            DeleteObListObjects(*pList);
        delete pList;
    }
}

void CBlockEntry::Serialize(CArchive& ar)
{
    ar.SerializeVersion(m_nVersion, CArchive::EVERY_VERSION, "CBlockEntry");
    ar.Field(m_fBaseX);
    ar.Field(m_fBaseY);
    ar.Field(m_fBaseZ);
    dxfar::OwnedObject(ar, m_pEntities);
    ar.Field(m_strName);
    const std::pair<CObList**, const CRuntimeClass*> aLists[] = {
        {&m_pInserts, RUNTIME_CLASS(CInsertEntry)},
        {&m_pTexts, RUNTIME_CLASS(CTextEntry)},
        {&m_pMTexts, RUNTIME_CLASS(CMTextEntry)}};
    // Each list is preceded by a flag telling whether it follows. A list that exists but is empty
    // is stored as absent and so comes back as a null pointer.
    for (const auto& [ppList, pClass] : aLists)
    {
        // This value counts when writing; when reading, the next call replaces it with the stored
        // flag, and the list is then made if the block has none.
        std::int32_t bPresent = *ppList != nullptr && !(*ppList)->IsEmpty() ? 1 : 0;
        ar.Field(bPresent);
        if (bPresent == 0)
            continue;
        if (*ppList == nullptr)
            *ppList = new CObList;
        SerializeOwnedObList(ar, **ppList, pClass);
    }
    ar.Field(m_nLayerIndex);
}

// ---- Look-ups -----------------------------------------------------------------------------------

int FindDXFLayerIndex(const CDXFDataEntry* pEntry, const std::string& strName)
{
    // Gives -1 for a missing entry, a missing map, an unknown name or a record of another class.
    // The class is checked first because the map holds plain CObject pointers.
    if (pEntry == nullptr || pEntry->m_pLayerMap == nullptr)
        return -1;
    CObject* const* pp = pEntry->m_pLayerMap->Find(qtext::Trimmed(strName));
    return pp != nullptr && *pp != nullptr && (*pp)->IsKindOf(RUNTIME_CLASS(CLayerEntry))
               ? static_cast<const CLayerEntry*>(*pp)->m_nLayerIndex
               : -1;
}

// The three reserved names are tested first, so a line type of the drawing cannot take them over.
// The drawing's own types come next and win over the built-in ones: HIDDEN gives 2 only when the
// drawing defines no HIDDEN. Names are compared exactly as passed, without trimming or folding
// case.
int FindDXFLineTypeIndex(const std::string& strName, const CDXFDataEntry* pEntry)
{
    if (strName == "CONTINUOUS")
        return 1;
    if (strName == "BYBLOCK")
        return -1;
    if (strName == "BYLAYER")
        return -2;
    if (pEntry != nullptr && pEntry->m_pLTypeMap != nullptr)
    {
        CObject* const* pp = pEntry->m_pLTypeMap->Find(strName);
        if (pp != nullptr && *pp != nullptr && (*pp)->IsKindOf(RUNTIME_CLASS(CLTypeEntry)))
            return static_cast<const CLTypeEntry*>(*pp)->m_nLTypeIndex;
    }
    static const std::pair<const char*, int> aBuiltIn[] = {
        {"HIDDEN", 2}, {"DOT", 3}, {"DASHDOT", 4}, {"DIVIDE", 5}};
    for (const auto& [pszName, nIndex] : aBuiltIn)
        if (strName == pszName)
            return nIndex;
    return 1;
}

// ---- Filling from group codes -------------------------------------------------------------------

namespace
{
using Pairs = std::vector<CDXFGroupPair>;

CMapStringToOb& MapOf(CMapStringToOb*& pMap)
{
    if (pMap == nullptr)
        pMap = new CMapStringToOb;
    return *pMap;
}

// Puts the record into the array slot nIndex (the array grows as needed).
void PutAt(CObArray& array, int nIndex, CObject* pRecord)
{
    // Slots skipped by the growth are null: a first record at index 6 makes seven slots, six of
    // them null, so readers must expect null. The index must not be negative, and a record already
    // in the slot is overwritten, not deleted.
    if (array.m_aObjects.size() <= static_cast<std::size_t>(nIndex))
        array.m_aObjects.resize(static_cast<std::size_t>(nIndex) + 1, nullptr);
    array.m_aObjects[static_cast<std::size_t>(nIndex)] = pRecord;
}

// Names a record and enters it in its map under that name; a name it had before leaves the map,
// so the map holds each record once. A record it replaces stays where else it is held.
void NameInMap(CMapStringToOb*& pMap, std::string& strName, const std::string& strNew,
               CObject* pRecord)
{
    // The pointer is compared as well as the name because a fresh record has an empty name, under
    // which another record may stand in the map; that one must stay.
    CMapStringToOb& map = MapOf(pMap);
    if (CObject* const* pp = map.Find(strName); pp != nullptr && *pp == pRecord)
        map.RemoveKey(strName);
    strName = strNew;
    map.SetAt(strName, pRecord);
}

// Keeps a record held by its map only: it replaces (and deletes) one of the same name; an
// unnamed record is not kept.
void KeepNamed(CMapStringToOb*& pMap, const std::string& strName, CObject* pRecord)
{
    // Takes the record over in either case, so a caller must not touch it afterwards. strName may
    // be a member of that record, which is why nothing reads it once the record is deleted.
    if (strName.empty())
    {
        delete pRecord;
        return;
    }
    // Between this delete and SetAt the map holds a pointer to a deleted object, so no look-up may
    // come between them.
    if (CObject* const* pp = MapOf(pMap).Find(strName))
        delete *pp;
    MapOf(pMap).SetAt(strName, pRecord);
}

float DXFTableRecordsToFloat(const std::string& str)
{
    return static_cast<float>(qtext::Atof(str));
}

// The pairs of one record: from just after its group-0 pair to the next group-0 pair.
std::size_t RecordEnd(const Pairs& aPairs, std::size_t nFirst)
{
    // Gives the number of pairs when no group 0 follows, so the last record of a cut-off section
    // ends with the section.
    std::size_t n = nFirst;
    while (n < aPairs.size() && aPairs[n].m_nCode != 0)
        ++n;
    return n;
}

// The layer enters the map as soon as its name is read but gets its slot after its last pair. A
// layer without a name still takes a slot, so the numbers follow the order of the file. Of two
// layers with one name both keep their slots, and the look-up finds the later one.
void FillLayer(CDXFDataEntry& entry, const Pairs& aPairs, std::size_t nFirst, std::size_t nEnd)
{
    auto* pLayer = new CLayerEntry;
    for (std::size_t i = nFirst; i < nEnd; ++i)
    {
        const CDXFGroupPair& pair = aPairs[i];
        if (pair.m_nCode == 2)
        {
            NameInMap(entry.m_pLayerMap, pLayer->m_strName, pair.m_strValue, pLayer);
        }
        else if (pair.m_nCode == 6)
            pLayer->m_nLTypeIndex = FindDXFLineTypeIndex(pair.m_strValue, &entry);
        else if (pair.m_nCode == 62)
            pLayer->m_nColour = static_cast<std::int16_t>(qtext::Atoi(pair.m_strValue));
    }
    pLayer->m_nLayerIndex = entry.m_nLayerCount++;
    PutAt(entry.m_arrLayers, pLayer->m_nLayerIndex, pLayer);
}

void FillStyle(CDXFDataEntry& entry, const Pairs& aPairs, std::size_t nFirst, std::size_t nEnd)
{
    auto* pStyle = new CStyleEntry;
    for (std::size_t i = nFirst; i < nEnd; ++i)
    {
        const std::string& strValue = aPairs[i].m_strValue;
        switch (aPairs[i].m_nCode)
        {
        case 2:
            NameInMap(entry.m_pStyleMap, pStyle->m_strName, qtext::Trimmed(strValue), pStyle);
            break;
        case 3:
            // Kept as the file names it: resolved to an installed face when drawn, so a stored
            // model does not depend on the fonts of the machine that read the file.
            pStyle->m_strFontFile = strValue;
            break;
        case 4:
            pStyle->m_strBigFontFile = strValue;
            break;
        case 40:
            pStyle->m_fFixedHeight = DXFTableRecordsToFloat(strValue);
            break;
        case 41:
            pStyle->m_fWidthFactor = DXFTableRecordsToFloat(strValue);
            break;
        case 50:
            pStyle->m_fObliqueAngle = DXFTableRecordsToFloat(strValue);
            break;
        case 70:
            pStyle->m_nFlags = qtext::Atoi(strValue);
            break;
        // Writes the same field as group 3, so whichever comes later in the record wins. Extended
        // data stands at the end of a record, so a face name given there replaces the font file.
        case 1000:
            pStyle->m_strFontFile = qtext::Trimmed(strValue);
            break;
        case 1071:
            // Read as 64 bits and then narrowed, so a value written unsigned keeps its bit
            // pattern: 4294967295 becomes -1 instead of being cut to the largest int.
            pStyle->SetExtendedValue(static_cast<std::int32_t>(qtext::Atoll(strValue)));
            break;
        default:
            break;
        }
    }
    pStyle->m_nStyleIndex = entry.m_nStyleCount++;
    PutAt(entry.m_arrStyles, pStyle->m_nStyleIndex, pStyle);
}

// Keeps a line type only when it has a name and at least one dash that is not zero. It takes its
// slot at the first name, so a second group 2 renames it without using another number.
void FillLType(CDXFDataEntry& entry, const Pairs& aPairs, std::size_t nFirst, std::size_t nEnd)
{
    auto* pType = new CLTypeEntry;
    bool bEntered = false;
    for (std::size_t i = nFirst; i < nEnd; ++i)
    {
        const std::string& strValue = aPairs[i].m_strValue;
        switch (aPairs[i].m_nCode)
        {
        case 2:
            NameInMap(entry.m_pLTypeMap, pType->m_strName, qtext::Trimmed(strValue), pType);
            if (!bEntered)
            {
                pType->m_nLTypeIndex = entry.m_nLTypeCount++;
                PutAt(entry.m_arrLTypes, pType->m_nLTypeIndex, pType);
                bEntered = true;
            }
            break;
        case 40:
            pType->m_fPatternLength = DXFTableRecordsToFloat(strValue);
            break;
        case 73:
            // A count no drawing comes near is capped: a damaged file cannot ask for gigabytes.
            pType->m_nElements = std::max(0, std::min(qtext::Atoi(strValue), 4096));
            pType->m_aDashes.assign(static_cast<std::size_t>(pType->m_nElements), 0.0f);
            pType->m_aTypes.assign(static_cast<std::size_t>(pType->m_nElements), 0);
            pType->m_nDashesRead = 0;
            break;
        case 49:
            // Dashes fill the places made by group 73 in order. One that comes before the count or
            // beyond it is ignored, and places that get no dash stay 0.
            if (static_cast<std::size_t>(pType->m_nDashesRead) < pType->m_aDashes.size())
                pType->m_aDashes[static_cast<std::size_t>(pType->m_nDashesRead++)] =
                    DXFTableRecordsToFloat(strValue);
            break;
        case 74:
            // The type belongs to the dash read last, hence the index one below the count; before
            // the first dash there is none to give it to.
            if (pType->m_nDashesRead > 0)
                pType->m_aTypes[static_cast<std::size_t>(pType->m_nDashesRead - 1)] =
                    qtext::Atoi(strValue);
            break;
        default:
            break;
        }
    }
    // Gaps are stored as negative lengths, so the sizes are added without their signs: 0.5, -0.25,
    // 0, -0.25 has the plain sum 0 but is a real pattern with the sum 1.
    float fSum = 0.0f;
    for (float f : pType->m_aDashes)
        fSum += std::fabs(f);
    if (bEntered && fSum != 0.0f && !pType->m_aDashes.empty())
        return;
    // A line type without dashes draws as a continuous line: the built-in types serve it.
    if (bEntered)
    {
        // Takes the entry back: the slot is emptied, the name leaves the map if it still means
        // this record, and the number is free for the next line type. This holds because no other
        // line type is entered while one record is read.
        entry.m_arrLTypes.m_aObjects[static_cast<std::size_t>(pType->m_nLTypeIndex)] = nullptr;
        CObject* const* pp = entry.m_pLTypeMap->Find(pType->m_strName);
        if (pp != nullptr && *pp == pType)
            entry.m_pLTypeMap->RemoveKey(pType->m_strName);
        --entry.m_nLTypeCount;
    }
    delete pType;
}

// Values the record does not give keep the defaults of the class, such as the arrow size 0.18. The
// style is entered by name only after its last pair, so one without a name is deleted here.
void FillDimStyle(CDXFDataEntry& entry, const Pairs& aPairs, std::size_t nFirst, std::size_t nEnd)
{
    auto* pStyle = new CDimensionStyleEntry;
    for (std::size_t i = nFirst; i < nEnd; ++i)
    {
        const std::string& strValue = aPairs[i].m_strValue;
        switch (aPairs[i].m_nCode)
        {
        case 2:
            pStyle->m_strName = qtext::Trimmed(strValue);
            break;
        case 40:
            pStyle->m_fScale = DXFTableRecordsToFloat(strValue);
            break;
        case 41:
            pStyle->m_fArrowSize = DXFTableRecordsToFloat(strValue);
            break;
        case 77:
            pStyle->m_fTextPlacement = static_cast<float>(qtext::Atoi(strValue));
            break;
        default:
            break;
        }
    }
    KeepNamed(entry.m_pDimStyleMap, pStyle->m_strName, pStyle);
}

// A colour or line type belongs to the offset read before it. With the count 2, the pairs 49=0.5,
// 62=1, 49=-0.5, 62=3 give the offsets 0.5 and -0.5 with the colours 1 and 3.
void FillMLineStyle(CDXFDataEntry& entry, const Pairs& aPairs, std::size_t nFirst, std::size_t nEnd)
{
    auto* pStyle = new CMLineStyleEntry;
    std::size_t nElements = 0;
    for (std::size_t i = nFirst; i < nEnd; ++i)
    {
        const std::string& strValue = aPairs[i].m_strValue;
        // Before the first offset this wraps round to the largest size_t, so each use below first
        // checks the number of offsets and the size of the array.
        const auto nLast = static_cast<std::size_t>(pStyle->m_nOffsetsRead) - 1;
        switch (aPairs[i].m_nCode)
        {
        case 2:
            pStyle->m_strName = qtext::Trimmed(strValue);
            break;
        case 70:
            pStyle->m_nFlags = qtext::Atoi(strValue);
            break;
        case 71:
            // The offsets start empty, as group 49 appends them: sized to the count as well, the
            // offsets read would follow as many zeros and the lines would all lie on the axis.
            nElements =
                static_cast<std::size_t>(std::max(0, std::min(qtext::Atoi(strValue), 4096)));
            pStyle->m_aColours.assign(nElements, 0);
            pStyle->m_aLTypes.assign(nElements, 0);
            pStyle->m_aOffsets.clear();
            pStyle->m_nOffsetsRead = 0;
            break;
        case 49:
            if (static_cast<std::size_t>(pStyle->m_nOffsetsRead) < nElements)
            {
                pStyle->m_aOffsets.push_back(qtext::Atof(strValue));
                ++pStyle->m_nOffsetsRead;
            }
            break;
        case 62:
            // The same group code has two meanings: ahead of the first offset it is the fill
            // colour, after that the colour of one line.
            if (pStyle->m_nOffsetsRead == 0)
                pStyle->m_nFillColour = static_cast<std::int16_t>(qtext::Atoi(strValue));
            else if (nLast < pStyle->m_aColours.size())
                pStyle->m_aColours[nLast] = static_cast<std::uint16_t>(qtext::Atoi(strValue));
            break;
        case 6:
            if (pStyle->m_nOffsetsRead > 0 && nLast < pStyle->m_aLTypes.size())
                pStyle->m_aLTypes[nLast] = FindDXFLineTypeIndex(strValue, &entry);
            break;
        default:
            break;
        }
    }
    KeepNamed(entry.m_pMLineStyleMap, pStyle->m_strName, pStyle);
}
} // namespace

void FillDXFTables(CDXFDataEntry& entry, const std::vector<CDXFGroupPair>& aPairs)
{
    using Filler = void (*)(CDXFDataEntry&, const Pairs&, std::size_t, std::size_t);
    // The table's name is also the group-0 value of its records, so one string picks the filler
    // and finds the records. A name not listed leaves the filler null, and the table is walked
    // through to its ENDTAB.
    static const std::pair<const char*, Filler> aTables[] = {{"LAYER", &FillLayer},
                                                             {"STYLE", &FillStyle},
                                                             {"DIMSTYLE", &FillDimStyle},
                                                             {"LTYPE", &FillLType}};
    std::size_t i = 0;
    while (i < aPairs.size())
    {
        if (aPairs[i].m_nCode != 0 || aPairs[i].m_strValue != "TABLE")
        {
            ++i;
            continue;
        }
        std::string strTable;
        for (++i; i < aPairs.size() && strTable.empty(); ++i)
            if (aPairs[i].m_nCode == 2)
                strTable = aPairs[i].m_strValue;
        Filler pFill = nullptr;
        for (const auto& [pszName, pFiller] : aTables)
            if (strTable == pszName)
                pFill = pFiller;
        while (i < aPairs.size() && !(aPairs[i].m_nCode == 0 && aPairs[i].m_strValue == "ENDTAB"))
        {
            if (pFill != nullptr && aPairs[i].m_nCode == 0 && aPairs[i].m_strValue == strTable)
            {
                const std::size_t nEnd = RecordEnd(aPairs, i + 1);
                pFill(entry, aPairs, i + 1, nEnd);
                // Stays on the group-0 pair that ended the record, as it may open the next record
                // or be the ENDTAB that stops this loop.
                i = nEnd;
            }
            else
                ++i;
        }
    }
}

void FillDXFObjects(CDXFDataEntry& entry, const std::vector<CDXFGroupPair>& aPairs)
{
    for (std::size_t i = 0; i < aPairs.size(); ++i)
        if (aPairs[i].m_nCode == 0 && aPairs[i].m_strValue == "MLINESTYLE")
        {
            const std::size_t nEnd = RecordEnd(aPairs, i + 1);
            FillMLineStyle(entry, aPairs, i + 1, nEnd);
            // One less than the end, because the loop adds one. The end is at least i + 1, so the
            // index cannot move back.
            i = nEnd - 1;
        }
}

void FillDXFBlocks(CDXFDataEntry& entry, const std::vector<CDXFGroupPair>& aPairs, bool bFlat)
{
    // Makes the map even when the section has no block.
    MapOf(entry.m_pBlockMap);
    std::size_t i = 0;
    while (i < aPairs.size())
    {
        if (aPairs[i].m_nCode != 0 || aPairs[i].m_strValue != "BLOCK")
        {
            ++i;
            continue;
        }
        auto* pBlock = new CBlockEntry;
        bool bIgnored = false;
        for (++i; i < aPairs.size() && aPairs[i].m_nCode != 0; ++i)
        {
            const std::string& strValue = aPairs[i].m_strValue;
            switch (aPairs[i].m_nCode)
            {
            case 2:
                // The prefix is 12 characters long, so numbered layouts such as *Paper_Space0 are
                // skipped too.
                bIgnored =
                    strValue == "*Model_Space" || strValue.compare(0, 12, "*Paper_Space") == 0;
                pBlock->m_strName = strValue;
                break;
            case 8:
                pBlock->m_nLayerIndex = FindDXFLayerIndex(&entry, strValue);
                break;
            case 10:
                pBlock->m_fBaseX = DXFTableRecordsToFloat(strValue);
                break;
            case 20:
                pBlock->m_fBaseY = DXFTableRecordsToFloat(strValue);
                break;
            case 30:
                pBlock->m_fBaseZ = DXFTableRecordsToFloat(strValue);
                break;
            default:
                break;
            }
        }
        const std::size_t nFirst = i;
        // Without an ENDBLK the block takes all remaining pairs. The index is left on the ENDBLK
        // pair, which the outer loop then steps over, for a skipped block as well.
        while (i < aPairs.size() && !(aPairs[i].m_nCode == 0 && aPairs[i].m_strValue == "ENDBLK"))
            ++i;
        if (bIgnored)
        {
            delete pBlock;
            continue;
        }
        // The block enters the map only after its entities are parsed, so a look-up of its name
        // during the parse does not find this record.
        pBlock->m_pEntities =
            ParseDXFEntities(entry, aPairs.data() + nFirst, aPairs.data() + i, bFlat, pBlock);
        // A block without a name (a damaged file) is not kept, and a second block of a name
        // replaces the first: the map is the blocks' only owner, so nothing is left unowned.
        KeepNamed(entry.m_pBlockMap, pBlock->m_strName, pBlock);
    }
}
