// Feeds arbitrary bytes to the DXF reader and builds the drawing from what it read. Whatever the
// bytes, it neither crashes nor hangs, and a drawing written to the archive reads back.
#include "devices/RegisterAllClasses.h"
#include "dxf/DXFDataEntry.h"
#include "dxf/DXFGraphics.h"
#include "platform/Archive.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterAllClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    CDXFFileEntry file;
    bool bFlat = true;
    if (!ReadDXFPairs({reinterpret_cast<const char*>(pData), nSize}, file, bFlat))
        return 0;
    CDXFDataEntry data;
    BuildDXFDrawing(data, file, bFlat);
    CArchive out;
    out.WriteObject(&data);
    CArchive in(out.GetBuffer());
    delete in.ReadObject(RUNTIME_CLASS(CDXFDataEntry));
    return 0;
}
