#include "devices/loads/SourceDataFiles.h"

#include "elements/ElementDocServices.h"
#include "elements/GLElement.h"
#include "kernel/DeviceMessage.h"
#include "kernel/LogText.h"
#include "kernel/RunContext.h"
#include "kernel/TextFunctions.h"
#include "platform/Cp932.h"
#include "platform/DateTime.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/TextLine.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>

#include "platform/Safeguards.h"

namespace
{
// A source's generation or distribution table is one line per load or per time band; a file
// larger than this is not one, and its rows would only fill the memory.
constexpr std::uint64_t kMaxSourceFileBytes = std::uint64_t{256} << 20;

class CNoDocumentRunContext final : public CRunContext
{
public:
    bool IsBatchRun() const override { return false; }
    CDateTime GetStartDate() const override { return CDateTime(); }
    void RecordDeviceMessage(const std::string&) override {}
    void ShowElementFloor(CGLElement*) override {}
    void StopSimulation(int, int) override {}
};
} // namespace

CRunContext* SourceRunContext(const CGLElement* pSource)
{
    static CNoDocumentRunContext s_NoDocument;
    CRunContext* pContext =
        pSource->m_pDocument != nullptr ? pSource->m_pDocument->GetRunContext() : nullptr;
    return pContext != nullptr ? pContext : &s_NoDocument;
}

bool ReadSourceRows(CGLElement* pSource, const std::string& strPath,
                    const std::function<bool(const std::string&)>& fnValid,
                    std::vector<std::string>& rows, std::string* pstrReason)
{
    CElementDocServices* pDoc = pSource->m_pDocument;
    const std::string strNative = qpath::ToNativePath(strPath);
    std::vector<std::uint8_t> aBytes;
    if (!qpath::ReadWholeFile(strNative, aBytes, nullptr, kMaxSourceFileBytes))
    {
        // A name that is there but cannot be read (a folder, no permission, a pipe, a device, a
        // file past the limit) is a read error: the user learns the file is there but unreadable,
        // not that none was named.
        const bool bThere = std::filesystem::exists(strNative);
        const std::string strText =
            strPath + (bThere ? " file read error occurred." : LogTextNotSpecifiedOnly());
        // A file that is not there is traced with the plain text; the reason given back, which
        // the message stopping the run shows, names the file.
        if (pDoc != nullptr)
            pDoc->TraceEvent(bThere ? strText : LogTextNotSpecifiedOnly(), 1, bThere ? 7 : 5,
                             pSource);
        if (pstrReason != nullptr)
            *pstrReason = strText;
        return false;
    }
    // Decoded as a whole, read line by line into growing strings: no line length limit.
    std::istringstream text(DecodeFileText(std::string(aBytes.begin(), aBytes.end())));
    std::vector<std::string> aLines;
    std::string strLine;
    while (GetTextLine(text, strLine))
    {
        if (!fnValid(strLine))
        {
            // "%s" of the string-table text replaced by the path (the path is never a format).
            std::string strText = LoadResourceString(836);
            const std::size_t n = strText.find("%s");
            if (n != std::string::npos)
                strText.replace(n, 2, strPath);
            ShowMessageBox(strText, MB_OK);
            if (pstrReason != nullptr)
                *pstrReason = strText;
            return false;
        }
        aLines.push_back(strLine);
    }
    rows.swap(aLines);
    return true;
}

bool LookUpBarcodeRow(CGLElement* pSource, const std::vector<std::string>& rows,
                      const std::string& strFileName, const std::string& strBarcode, int bRGB,
                      float& fLength, float& fHeight, float& fWidth, float& r, float& g, float& b)
{
    const std::string strKey = TrimBlanks(strBarcode);
    const std::array<int, 8> aWanted = bRGB ? std::array<int, 8>{1, 1, 1, 1, 1, 1, 1, 0}
                                            : std::array<int, 8>{1, 1, 1, 1, 0, 0, 0, 0};
    for (const std::string& strLine : rows)
    {
        if (TrimBlanks(strLine.substr(0, strLine.find(','))) != strKey)
            continue;
        std::array<std::string, 8> f;
        if (!SplitCsvFields(strLine, aWanted, f))
        {
            if (pSource->m_pDocument != nullptr)
                pSource->m_pDocument->TraceEvent(LogTextDataFormatError(strFileName, strLine), 1, 6,
                                                 pSource);
            return false;
        }
        std::array<float, 6> aValues{};
        const std::size_t nValues = bRGB ? 6 : 3;
        for (std::size_t i = 0; i < nValues; ++i)
            aValues[i] = static_cast<float>(qtext::Atof(f[i + 1]));
        // A number too large for a float reads as infinite: a load of that size fits nowhere and
        // would hold its source for good. The row is a format error, and the load keeps its size.
        if (!std::all_of(aValues.begin(), aValues.begin() + static_cast<std::ptrdiff_t>(nValues),
                         [](float f) { return std::isfinite(f); }))
        {
            if (pSource->m_pDocument != nullptr)
                pSource->m_pDocument->TraceEvent(LogTextDataFormatError(strFileName, strLine), 1, 6,
                                                 pSource);
            ReportDeviceMessage(pSource, 1, 1, "%s", LoadResourceString(12106).c_str());
            return false;
        }
        fLength = aValues[0];
        fHeight = aValues[1];
        fWidth = aValues[2];
        if (bRGB)
        {
            r = aValues[3];
            g = aValues[4];
            b = aValues[5];
        }
        return true;
    }
    return false;
}
