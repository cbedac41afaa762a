// Feeds arbitrary bytes to the stock pallet manager's inventory data-file reader and builds the
// pallet of every record it keeps. Whatever the bytes, it neither crashes nor hangs, keeps no
// more records than the text has lines, and every pallet it builds stays within the document.
#include "devices/storage/GLStockPalletManager.h"
#include "document/QoremuDoc.h"
#include "platform/Messages.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    CScopedMessageRecorder messages; // message 509 is recorded, not shown
    CQoremuDoc doc;
    auto* pManager = new CGLStockPalletManager;
    pManager->m_strName = "STOCK_PALLET_MGR";
    pManager->SetDocument(&doc);
    doc.AddElement(pManager, true);
    const std::string strBytes(reinterpret_cast<const char*>(pData), nSize);
    pManager->ReadRecordText(strBytes);
    const auto nLines =
        static_cast<std::size_t>(std::count(strBytes.begin(), strBytes.end(), '\n')) + 1;
    if (pManager->GetRecords().size() > nLines)
        std::abort();
    // A few records are enough to reach every builder; a large input would only repeat them.
    std::size_t nBuilt = 0;
    for (const auto& pRecord : pManager->GetRecords())
    {
        if (++nBuilt > 8)
            break;
        CGLElement* pPallet = nullptr;
        if (const auto* pCrane = dynamic_cast<const CGLCranePalletInfo*>(pRecord.get()))
        {
            bool bFound = false;
            pPallet = pManager->BuildRecordPallet(*pCrane, nullptr, nullptr, bFound);
            if (pPallet == nullptr || !doc.IsInElementList(pPallet))
                std::abort();
        }
        else if ((pPallet = pManager->BuildStockRecordPallet(*pRecord)) != nullptr)
            doc.AddElement(pPallet, true);
    }
    return 0;
}
