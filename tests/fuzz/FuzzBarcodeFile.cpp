// Feeds arbitrary bytes to the intelligent device's barcode-file reader, with the column switches
// taken from the first byte. Whatever the bytes, it neither crashes nor hangs, every row found
// is one of the file's lines, and a row's number of sides stays within 3..24.
#include "control/batch/BarcodeDataFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    if (nSize == 0)
        return 0;
    int aColumns[CBarcodeDataFile::COLUMN_COUNT];
    for (int i = 0; i < CBarcodeDataFile::COLUMN_COUNT; ++i)
        aColumns[i] = (pData[0] >> i) & 1;
    const std::string_view text(reinterpret_cast<const char*>(pData + 1), nSize - 1);
    CBarcodeDataFile file;
    file.Parse(text, aColumns);
    const std::size_t nComma = text.find(',');
    const CBarcodeDataFile::SRow* pRow = nullptr;
    if (file.Find(text.substr(0, nComma), &pRow) == CBarcodeDataFile::EFind::FOUND &&
        (pRow == nullptr || pRow->nSides < 3 || pRow->nSides > 24 ||
         text.find(pRow->strBarCode) == std::string_view::npos))
        std::abort();
    return 0;
}
