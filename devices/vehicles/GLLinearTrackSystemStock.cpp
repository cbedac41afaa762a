// The linear track system's stock: the stock file, cells addressed by global bank, claims,
// barcode search and the location lines of the stock export.
#include "customer/TobrelPallet.h"
#include "customer/TobrelProducts.h"
#include "customer/TobrelWorkers.h"
#include "devices/cranes/GLCrane.h"
#include "devices/storage/RackLocationArray.h"
#include "devices/storage/StockRows.h"
#include "devices/vehicles/GLLinearTrackSystem.h"
#include "document/QoremuDoc.h"
#include "elements/BASEWork.h"
#include "elements/ElementDocServices.h"
#include "elements/ElementUnits.h"
#include "elements/NamedConnections.h"
#include "kernel/LogText.h"
#include "platform/Cp932.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "platform/Safeguards.h"

namespace
{
constexpr std::size_t kMaxLine = 1023;
constexpr std::size_t kMaxStockBytes = 64u << 20; // a stock file is one short line per rack cell

// The whole number of a field; false for text that is not one.
bool ParseWhole(const std::string& str, int* pValue)
{
    if (str.empty() || str.size() > 11)
        return false;
    std::size_t i = 0;
    const bool bNegative = str[0] == '-';
    if (bNegative || str[0] == '+')
        i = 1;
    if (i == str.size())
        return false;
    long long n = 0;
    for (; i < str.size(); ++i)
    {
        if (str[i] < '0' || str[i] > '9')
            return false;
        n = n * 10 + (str[i] - '0');
    }
    n = bNegative ? -n : n;
    if (n < -2147483647LL || n > 2147483647LL)
        return false;
    *pValue = static_cast<int>(n);
    return true;
}
} // namespace

int CGLLinearTrackSystem::ReadStockFile(const std::string& strPath)
{
    // The stock file is only read: it never changes what is opened beyond that one file.
    // Only a regular file within the limit is read; a pipe or a device is refused unopened. A
    // file that opens but cannot be read whole (too large, failing part way) is a read error;
    // one that does not open (missing, not a file, not readable) is reported by its name.
    // It is read whole before the racks are emptied, so a file failing part way leaves the
    // stock as it was rather than half loaded.
    const std::string strNative = qpath::ToNativePath(strPath);
    std::string strBytes;
    if (!qpath::ReadWholeFile(strNative, strBytes, nullptr, kMaxStockBytes))
    {
        std::FILE* pOpened =
            qpath::OpenRegularFile(strNative, std::numeric_limits<std::uint64_t>::max());
        if (pOpened != nullptr)
        {
            std::fclose(pOpened);
            TraceSystem(strPath + " file read error occurred.", 1, 7);
        }
        else
            TraceSystem(strPath + ".", 1, 12);
        return 0;
    }
    ClearRacks(1);
    DropByteOrderMark(strBytes); // an editor's mark is no part of the first item code
    ReadStockText(strBytes);
    return 1;
}

void CGLLinearTrackSystem::ReadStockText(const std::string& strBytes)
{
    std::size_t nAt = 0;
    while (nAt < strBytes.size())
    {
        std::size_t nEnd = strBytes.find('\n', nAt);
        if (nEnd == std::string::npos)
            nEnd = strBytes.size(); // a last line without a line end is read whole
        std::string strLine = strBytes.substr(nAt, nEnd - nAt);
        nAt = nEnd + 1;
        // A CR LF pair ends the line; a CR alone at the end of the text stays in it.
        if (nEnd < strBytes.size() && !strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        // A line is read in pieces of at most 1023 characters, each a line of its own.
        for (std::size_t k = 0; k < strLine.size() || k == 0; k += kMaxLine)
        {
            const std::string strPiece = strLine.substr(k, kMaxLine);
            if (!ReadStockLine(strPiece))
                TraceSystem(LogTextLoadZaikoError(strPiece), 1, 12);
            if (strLine.empty())
                break;
        }
    }
}

int CGLLinearTrackSystem::ReadStockLine(const std::string& strLine)
{
    std::vector<std::string> fields;
    std::size_t nAt = 0;
    while (nAt <= strLine.size() && !strLine.empty())
    {
        const std::size_t nTab = strLine.find('\t', nAt);
        fields.push_back(
            strLine.substr(nAt, nTab == std::string::npos ? std::string::npos : nTab - nAt));
        if (nTab == std::string::npos)
            break;
        nAt = nTab + 1;
    }
    if (fields.empty())
        return 1;
    if (fields.size() == 1)
        return 0;
    int nCount = 0;
    int loc[3] = {0, 0, 0};
    // A count or address that is not a whole number makes the line bad (traced), rather than
    // quietly counting as 0: a mistyped count would otherwise drop its pallets unseen.
    if (!ParseWhole(fields[1], &nCount))
        return 0;
    for (std::size_t i = 2; i < fields.size() && i < 5; ++i)
        if (!fields[i].empty() && !ParseWhole(fields[i], &loc[i - 2]))
            return 0;
    if (nCount < 0)
        return 0;
    if (nCount == 0)
        return 1;
    // The customer item table makes the pallets that hold the pieces; each goes into its rack,
    // at the cell the line names or where the racks have room.
    int bAllStored = 1;
    // Pieces for more pallets than the racks have cells are never stored: the pallets beyond
    // one more than that would only be made to be removed again, and a mistyped count would
    // exhaust the memory making them. The line fails either way.
    if (const CTobrelProduct* pProduct = TobrelDummyMaker().FindProduct(fields[0]))
    {
        const long long nPerPallet =
            static_cast<long long>(std::max(pProduct->m_nPiecesPerBox, 1)) *
            std::max(pProduct->m_nBoxesPerPallet, 1);
        const long long nBays = m_pRack != nullptr ? m_pRack->GetBayCount() : 0;
        const long long nMost = nPerPallet * (m_nBankCount * nBays * MAX_LEVELS + 1);
        if (nCount > nMost)
        {
            nCount = static_cast<int>(nMost);
            bAllStored = 0;
        }
    }
    std::vector<CTobrelPallet*> pallets;
    if (TobrelDummyMaker().MakeLoadsForProduct(m_pDocument, fields[0], nCount, pallets) <= 0 ||
        pallets.empty())
        return 0;
    for (CTobrelPallet* pPallet : pallets)
    {
        pPallet->SetBank(loc[0]);
        pPallet->SetBay(loc[1]);
        pPallet->SetLevel(loc[2]);
        if (StoreInRack(pPallet) == 0)
        {
            if (m_pDocument != nullptr)
                m_pDocument->RemoveElementLater(pPallet);
            bAllStored = 0;
        }
    }
    return bAllStored;
}

// ---- Cells by global bank ----

int CGLLinearTrackSystem::StoreAtCell(CGLElement* pLoad, int nGlobalBank, int nBay, int nLevel)
{
    // The rack follows from the bank counted from the first bank, whatever its parity: chosen
    // by the global bank's parity, an even first bank would put bank 1's pallets into rack 2.
    const int nBank = nGlobalBank - m_nFirstBank + 1;
    if (pLoad == nullptr || nBank < 1 || nBank > m_nBankCount)
        return 0;
    pLoad->SetBank(nBank);
    pLoad->SetBay(nBay);
    pLoad->SetLevel(nLevel);
    return nBank == 1 ? AddToRack1(pLoad) : AddToRack2(pLoad);
}

bool CGLLinearTrackSystem::CollectLoadRecords(std::vector<std::vector<std::string>>& rows)
{
    bool bAny = false;
    for (int nBank = m_nFirstBank; nBank < m_nFirstBank + m_nBankCount; ++nBank)
        for (int nBay = 1; nBay <= m_nBayCount; ++nBay)
            for (int nLevel = 1; nLevel <= m_nLevelCount; ++nLevel)
            {
                CGLElement* p = GetLoadAtGlobal(nBank, nBay, nLevel);
                auto* pWork = dynamic_cast<CBASEWork*>(p);
                std::vector<std::vector<std::string>> made;
                if (pWork == nullptr || !pWork->CollectStockRecords(made))
                    continue;
                bAny = true;
                AppendStockRows(made, m_strJobArea, nBank, nBay, nLevel, p, rows);
            }
    return bAny;
}

bool CGLLinearTrackSystem::IsValidCell(int nGlobalBank, int nBay, int nLevel)
{
    return m_nFirstBank <= nGlobalBank && nGlobalBank <= m_nFirstBank + m_nBankCount - 1 &&
           0 <= nBay && nBay <= m_nBayCount && 0 <= nLevel && nLevel <= m_nLevelCount;
}

bool CGLLinearTrackSystem::GetCellSize(const std::string& strArea, int nGlobalBank, int /*nBay*/,
                                       int /*nLevel*/, float& fLength, float& fWidth,
                                       float& fHeight)
{
    if (strArea != m_strJobArea || nGlobalBank < m_nFirstBank ||
        nGlobalBank > m_nFirstBank + m_nBankCount - 1)
        return false;
    fLength = m_fCellLength;
    fWidth = m_fCellWidth;
    fHeight = m_fCellHeight;
    return true;
}

CGLElement* CGLLinearTrackSystem::FindCellObject(const std::string& strArea, int nGlobalBank,
                                                 int nBay, int nLevel, int nMask)
{
    if (strArea != m_strJobArea)
        return nullptr;
    CGLElement* p = GetLoadAtGlobal(nGlobalBank, nBay, nLevel);
    const auto nBits = static_cast<unsigned int>(nMask);
    if (p == nullptr || nBits == 0u)
        return p;
    if ((p->GetFlagWord(0) & nBits) != 0u)
        return nullptr;
    p->SetFlagWord(0, p->GetFlagWord(0) | nBits);
    return p;
}

int CGLLinearTrackSystem::ClaimCell(const std::string& strArea, int nGlobalBank, int nBay,
                                    int nLevel, int bReserve)
{
    if (strArea != m_strJobArea)
        return 0;
    CGLElement* p = GetLoadAtGlobal(nGlobalBank, nBay, nLevel);
    if (p == nullptr)
        return 0;
    if (!bReserve)
        return 1;
    if ((p->GetFlagWord(0) & 1u) != 0u)
        return 0;
    p->SetFlagWord(0, p->GetFlagWord(0) | 1u);
    return 1;
}

void CGLLinearTrackSystem::BuildLocationNameList(const std::string& strGroup,
                                                 std::vector<std::string>& list)
{
    list.clear();
    char sz[48];
    for (const CElementList* pList : {&m_WorkList, &m_WorkList2})
        for (CGLElement* p : *pList)
            if (p->GetLoadText2() == strGroup)
            {
                std::snprintf(sz, sizeof sz, "%02d-%02d-%02d", p->GetBank(), p->GetBay(),
                              p->GetLevel());
                list.emplace_back(sz);
            }
}

int CGLLinearTrackSystem::CountProduct(const std::string& strProduct,
                                       const std::string& strDestination,
                                       const std::string& strRoute, std::vector<std::string>& list)
{
    return CountProductInPalletList(m_WorkList, strProduct, strDestination, strRoute, m_strJobArea,
                                    m_nFirstBank, list) +
           CountProductInPalletList(m_WorkList2, strProduct, strDestination, strRoute, m_strJobArea,
                                    m_nFirstBank, list);
}

int CGLLinearTrackSystem::FindPalletByBarCode(const std::string& strBarCode, std::string* pArea,
                                              int* pGlobalBank, int* pBay, int* pLevel,
                                              int bReserve)
{
    for (const CElementList* pList : {&m_WorkList, &m_WorkList2})
        for (CGLElement* p : *pList)
        {
            if (p->GetBarCode() != strBarCode || (bReserve && (p->GetFlagWord(0) & 1u) != 0u))
                continue;
            *pGlobalBank = p->GetBank() + m_nFirstBank - 1;
            *pBay = p->GetBay();
            *pLevel = p->GetLevel();
            *pArea = m_strJobArea;
            if (bReserve)
                p->SetFlagWord(0, p->GetFlagWord(0) | 1u);
            return 1;
        }
    *pGlobalBank = *pBay = *pLevel = 0;
    pArea->clear();
    return 0;
}

void CGLLinearTrackSystem::WriteLocationLines(const std::string& strManager, std::string& strOut,
                                              int nMode)
{
    WriteLocationLines(strManager, strOut, nMode, FormatNowText());
}

void CGLLinearTrackSystem::WriteLocationLines(const std::string& strManager, std::string& strOut,
                                              int nMode, const std::string& strNow)
{
    int bits[5];
    for (int i = 0; i < 5; ++i)
        bits[i] = (m_nLocationFlags >> i) & 1;
    std::vector<std::string> managers;
    if (nMode == 1)
    {
        CElementList targets;
        CollectConnectionTargets(this, "ControlConnect8", targets);
        const CRuntimeClass* pManagerClass = CRuntimeRegistry::Global().Find("CGLJobManager");
        for (CGLElement* p : targets)
            if (p != nullptr && pManagerClass != nullptr &&
                p->GetRuntimeClass()->IsDerivedFrom(pManagerClass))
                managers.push_back(p->m_strName);
    }
    CQoremuDoc* pDoc = DocumentOf(m_pDocument);
    const std::string strModel = pDoc != nullptr ? pDoc->GetModelCode() : std::string();
    // Formatted whole, however long the names: a line cut short would lose its line break and
    // run into the next one.
    auto write = [&](const std::string& strJobManager, int g, int y, int l)
    {
        if (nMode != 1)
            strOut += qtext::Format("%s-%02d-%02d-%02d, %s\n", m_strJobArea.c_str(), g, y, l,
                                    strManager.c_str());
        else
            strOut +=
                qtext::Format("%s,%s-%02d-%02d-%02d,%s,%s,%02d,%d,%d,%d,%d,%d,%s,%s\n",
                              strModel.c_str(), m_strJobArea.c_str(), g, y, l, strManager.c_str(),
                              strJobManager.c_str(), m_nLocationKind, bits[0], bits[1], bits[2],
                              bits[3], bits[4], strNow.c_str(), strNow.c_str());
    };
    for (int g = m_nFirstBank; g <= m_nFirstBank + m_nBankCount - 1; ++g)
        for (int y = 1; y <= m_nBayCount; ++y)
            for (int l = 1; l <= m_nLevelCount; ++l)
            {
                if (managers.empty())
                    write({}, g, y, l);
                for (const std::string& strJobManager : managers)
                    write(strJobManager, g, y, l);
            }
}
