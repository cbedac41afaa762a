// Feeds arbitrary bytes to the document's model reader. Whatever the bytes, the reader either
// refuses them or opens a model (maybe partly, after a message); never a crash. A model it
// opened, written once, reads back and writes the same bytes again.
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterAllClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    GetDefaultMessageRecorder().Clear();   // the reader's messages go to the recorder
    CQoremuDoc doc;
    CArchive first(std::vector<std::uint8_t>(pData, pData + nSize));
    if (!doc.ReadModel(first))
        return 0;
    CArchive once;
    doc.WriteModel(once);
    CQoremuDoc again;
    CArchive second(once.GetBuffer());
    if (!again.ReadModel(second))
        std::abort();
    CArchive twice;
    again.WriteModel(twice);
    if (twice.GetBuffer() != once.GetBuffer())
        std::abort();
    return 0;
}
