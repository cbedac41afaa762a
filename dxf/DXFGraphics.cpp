#include "dxf/DXFGraphics.h"

#include "dxf/DXFDataEntry.h"
#include "dxf/DXFEntityFilling.h"
#include "dxf/DXFTableRecords.h"
#include "elements/GLElement.h"
#include "platform/Cp932.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "platform/Safeguards.h"

namespace
{
enum : unsigned
{
    IDS_DXF_READ_FAILED = 12346,
};

// A line longer than this is cut: no value of a drawing comes near it.
constexpr std::size_t MAX_DXF_LINE = 4096;
// A floor plan's drawing runs to some tens of MiB; a larger file is not one a view could show.
constexpr std::uint64_t MAX_DXF_FILE_BYTES = std::uint64_t{256} << 20;

enum class ESection
{
    None,
    Header,
    Classes,
    Tables,
    Blocks,
    Entities,
    Objects,
    Unknown,
};

ESection SectionNamed(const std::string& strName)
{
    static const std::pair<const char*, ESection> aSections[] = {
        {"HEADER", ESection::Header},     {"CLASSES", ESection::Classes},
        {"TABLES", ESection::Tables},     {"BLOCKS", ESection::Blocks},
        {"ENTITIES", ESection::Entities}, {"OBJECTS", ESection::Objects}};
    for (const auto& [pszName, section] : aSections)
        if (strName == pszName)
            return section;
    return ESection::Unknown;
}

// The lines of a text: split at LF (a CR before it dropped) when the first 1024 bytes hold an LF
// and no CR, or their first CR is followed by an LF; else split at CR. A last line without its end
// counts too.
class CDXFLineReader
{
public:
    explicit CDXFLineReader(std::string_view strBytes) : m_strBytes(strBytes)
    {
        constexpr std::string_view BOM = "\xEF\xBB\xBF";
        if (m_strBytes.substr(0, BOM.size()) == BOM)
        {
            m_bUtf8 = true;
            m_strBytes.remove_prefix(BOM.size());
        }
        const std::string_view strHead = m_strBytes.substr(0, 1024);
        const std::size_t nCR = strHead.find('\r');
        if (nCR == std::string_view::npos)
            m_cEnd = strHead.find('\n') != std::string_view::npos || strHead.empty() ? '\n' : '\r';
        else
            m_cEnd = nCR + 1 < strHead.size() && strHead[nCR + 1] == '\n' ? '\n' : '\r';
    }

    bool Next(std::string& strLine)
    {
        if (m_nPos >= m_strBytes.size())
            return false;
        std::size_t nEnd = m_strBytes.find(m_cEnd, m_nPos);
        const std::size_t nNext = nEnd == std::string_view::npos ? m_strBytes.size() : nEnd + 1;
        if (nEnd == std::string_view::npos)
            nEnd = m_strBytes.size();
        if (m_cEnd == '\n' && nEnd > m_nPos && m_strBytes[nEnd - 1] == '\r')
            --nEnd;
        std::string_view strBytes = m_strBytes.substr(m_nPos, nEnd - m_nPos);
        m_nPos = nNext;
        if (strBytes.size() > MAX_DXF_LINE)
        {
            // Cut before the first character that does not fit whole.
            std::size_t nCut = 0;
            while (nCut < MAX_DXF_LINE)
            {
                const auto b = static_cast<std::uint8_t>(strBytes[nCut]);
                const std::size_t nLength = m_bUtf8 ? (b >= 0xF0   ? 4
                                                       : b >= 0xE0 ? 3
                                                       : b >= 0xC0 ? 2
                                                                   : 1)
                                                    : (IsCp932LeadByte(b) ? 2 : 1);
                if (nCut + nLength > MAX_DXF_LINE)
                    break;
                nCut += nLength;
            }
            strBytes = strBytes.substr(0, nCut);
        }
        strLine = m_bUtf8 ? Utf8FromFile(strBytes) : Cp932ToUtf8(strBytes);
        return true;
    }

private:
    std::string_view m_strBytes;
    std::size_t m_nPos = 0;
    char m_cEnd = '\n';
    bool m_bUtf8 = false;
};

std::vector<CDXFGroupPair>* PairsOf(CDXFFileEntry& file, ESection section)
{
    switch (section)
    {
    case ESection::Header:
        return &file.m_listHeaderPairs;
    case ESection::Tables:
        return &file.m_listTablePairs;
    case ESection::Blocks:
        return &file.m_listBlockPairs;
    case ESection::Entities:
        return &file.m_listEntityPairs;
    case ESection::Objects:
        return &file.m_listObjectPairs;
    default:
        return nullptr; // classes and unknown sections are dropped
    }
}

// Header variables: the extents (in m, y mirrored) and the line-type scale.
void ReadHeader(CDXFDataEntry& data, const std::vector<CDXFGroupPair>& aPairs)
{
    const auto At = [&aPairs](std::size_t i, std::uint16_t nCode, float& fValue, float fScale)
    {
        if (i < aPairs.size() && aPairs[i].m_nCode == nCode)
            fValue = static_cast<float>(qtext::Atof(aPairs[i].m_strValue)) * fScale;
    };
    for (std::size_t i = 0; i < aPairs.size(); ++i)
    {
        if (aPairs[i].m_nCode != 9)
            continue;
        const std::string& strName = aPairs[i].m_strValue;
        if (strName == "$EXTMIN" || strName == "$EXTMAX")
        {
            const bool bMin = strName == "$EXTMIN";
            At(i + 1, 10, bMin ? data.m_fExtMinX : data.m_fExtMaxX, 0.001f);
            At(i + 2, 20, bMin ? data.m_fExtMinY : data.m_fExtMaxY, -0.001f);
            i += 2;
        }
        else if (strName == "$LTSCALE")
        {
            At(i + 1, 40, data.m_fLTScale, 1.0f);
            i += 1;
        }
    }
}
} // namespace

bool ReadDXFPairs(std::string_view strBytes, CDXFFileEntry& file, bool& bFlat)
{
    CDXFLineReader reader(strBytes);
    bool bInSection = false, bInsert = false;
    ESection section = ESection::None;
    std::string strCode;
    CDXFGroupPair pair;
    while (true)
    {
        if (!reader.Next(strCode))
            return false;
        if (strCode == "EOF")
            return true;
        if (!reader.Next(pair.m_strValue))
            return false;
        pair.m_nCode = static_cast<std::uint16_t>(qtext::Atoi(strCode));
        if (pair.m_nCode == 0)
        {
            bInsert = false;
            // Only a group-0 EOF ends the file: a text that reads "EOF" would cut the drawing.
            if (pair.m_strValue == "EOF")
                return true;
        }
        if (pair.m_strValue == "INSERT")
            bInsert = true;
        if (!bInSection)
        {
            if (pair.m_nCode == 0 && pair.m_strValue == "SECTION")
            {
                bInSection = true;
                section = ESection::None;
            }
            continue;
        }
        if (pair.m_nCode == 0 && pair.m_strValue == "ENDSEC")
        {
            bInSection = false;
            continue;
        }
        if (section == ESection::None)
        {
            section = SectionNamed(pair.m_strValue);
            file.m_bTablesRead |= section == ESection::Tables;
            file.m_bBlocksRead |= section == ESection::Blocks;
            file.m_bObjectsRead |= section == ESection::Objects;
            continue;
        }
        if ((section == ESection::Blocks || section == ESection::Entities) && !bInsert &&
            pair.m_nCode == 30)
            bFlat = false;
        if (std::vector<CDXFGroupPair>* pPairs = PairsOf(file, section))
            pPairs->push_back(std::move(pair));
    }
}

void BuildDXFDrawing(CDXFDataEntry& data, const CDXFFileEntry& file, bool bFlat)
{
    ReadHeader(data, file.m_listHeaderPairs);
    // A section the file holds makes its maps, even when it holds nothing.
    if (file.m_bTablesRead || !file.m_listTablePairs.empty())
    {
        for (CMapStringToOb** ppMap : {&data.m_pLayerMap, &data.m_pStyleMap, &data.m_pDimStyleMap,
                                       &data.m_pMLineStyleMap, &data.m_pLTypeMap})
            if (*ppMap == nullptr)
                *ppMap = new CMapStringToOb;
        data.m_nLayerCount = data.m_nStyleCount = 0;
        data.m_arrLTypes.m_aObjects.assign(6, nullptr);
        data.m_nLTypeCount = 6;
        FillDXFTables(data, file.m_listTablePairs);
    }
    // The objects come with a multiline-style map even when they name no style.
    if ((file.m_bObjectsRead || !file.m_listObjectPairs.empty()) &&
        data.m_pMLineStyleMap == nullptr)
        data.m_pMLineStyleMap = new CMapStringToOb;
    FillDXFObjects(data, file.m_listObjectPairs);
    if (file.m_bBlocksRead || !file.m_listBlockPairs.empty())
        FillDXFBlocks(data, file.m_listBlockPairs, bFlat);
    FillDXFEntities(data, file.m_listEntityPairs, bFlat);
}

int CDXFGraphics::LoadDXFFile(CQoremuView* /*pView*/, const std::string& strPath,
                              CDXFDataEntry* pData, CDXFFileEntry* pFile)
{
    if (pData == nullptr || pFile == nullptr)
        return 0;
    const float fFactor1 = pData->m_fFactor1;
    ClearDXFEntries(pData, pFile);
    pData->m_fFactor1 = fFactor1;
    // Only a regular file within the limit is read; a pipe or a device is refused unopened with
    // a message that says which file and why. A missing drawing is simply not drawn, and is told
    // to the caller as not read rather than as an empty drawing read.
    // A model names the file as the system writes paths (backslashes, a drive letter).
    const std::string strNative = qpath::ToNativePath(strPath);
    std::string strBytes, strReason;
    if (!qpath::ReadWholeFile(strNative, strBytes, &strReason, MAX_DXF_FILE_BYTES))
    {
        std::error_code ec;
        if (std::filesystem::exists(strNative, ec))
            ShowMessageBox(strReason);
        return 0;
    }
    bool bFlat = true;
    if (!ReadDXFPairs(strBytes, *pFile, bFlat))
    {
        ShowMessageBox(IDS_DXF_READ_FAILED, MB_OK);
        ClearDXFEntries(pData, pFile);
        return 0;
    }
    pData->m_bActive = 1;
    pData->m_strFileName = strPath;
    BuildDXFDrawing(*pData, *pFile, bFlat);
    return 1;
}

void DropUnusedElementDrawing(CGLElement* pElement)
{
    if (pElement == nullptr || pElement->m_pDXFData == nullptr)
        return;
    CDXFDataEntry& data = *pElement->m_pDXFData;
    if (data.HoldsData() || !data.HoldsRecords())
        return;
    ClearDXFEntries(&data, pElement->m_pDXFFile);
}

int LoadElementDXFFile(CQoremuView* pView, const std::string& strPath, CGLElement* pElement)
{
    if (pElement == nullptr)
        return 0;
    if (pElement->m_pDXFData == nullptr)
        pElement->m_pDXFData = new CDXFDataEntry;
    if (pElement->m_pDXFFile == nullptr)
        pElement->m_pDXFFile = new CDXFFileEntry;
    if (CDXFGraphics::LoadDXFFile(pView, strPath, pElement->m_pDXFData, pElement->m_pDXFFile) == 0)
        return 0;
    // The drawing is built: the file's pairs are of no further use and are let go.
    pElement->m_pDXFFile->Clear();
    // The drawing's own size, which the element's sizes scale against, goes with the data into
    // the element's record, so an element that takes this data over scales it right. The rebuild
    // mark follows a read that succeeded: a failed read leaves no drawing in use to rebuild.
    float x = 0.0f, y = 0.0f, z = 0.0f;
    pElement->MeasureDrawingData(pElement->m_pDXFData, &x, &z, &y);
    pElement->SetDXFPositionX(x);
    pElement->SetDXFPositionY(y);
    pElement->SetDXFPositionZ(z);
    pElement->SetDisplayListDirty(1);
    return 1;
}
