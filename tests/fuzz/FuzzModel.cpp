// Feeds arbitrary bytes to the document's model reader. Whatever the bytes, the reader either
// refuses them or opens a model (maybe partly, after a message); never a crash. A model it
// opened, written once, reads back and writes the same bytes again.
#include "devices/RegisterAllClasses.h"
#include "document/QoremuDoc.h"
#include "platform/Archive.h"
#include "platform/Messages.h"
#include "platform/Paths.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterAllClasses();
    return 0;
}

namespace
{
// Names the broken property (and, for two writes that differ, the first byte that does) before
// the fuzzer takes the abort as a finding.
[[noreturn]] void Fail(const char* pszWhat, const std::vector<std::uint8_t>& a = {},
                       const std::vector<std::uint8_t>& b = {})
{
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    std::fprintf(stderr, "fuzz_model: %s (first difference at byte %zu of %zu/%zu)\n", pszWhat, n,
                 a.size(), b.size());
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    GetDefaultMessageRecorder().Clear(); // the reader's messages go to the recorder
    // The archives stand for the program's own model beside the program, as in the player:
    // paths in the model are read against that folder and written relative to it.
    const std::string strModelPath = qpath::GetProgramFolder() + "/qoremu.emu";
    CQoremuDoc doc;
    CArchive first(std::vector<std::uint8_t>(pData, pData + nSize));
    first.SetFilePath(strModelPath);
    if (!doc.ReadModel(first))
        return 0;
    CArchive once;
    once.SetFilePath(strModelPath);
    doc.WriteModel(once);
    CQoremuDoc again;
    CArchive second(once.GetBuffer());
    second.SetFilePath(strModelPath);
    if (!again.ReadModel(second))
        Fail("a model written after opening does not read back");
    CArchive twice;
    twice.SetFilePath(strModelPath);
    again.WriteModel(twice);
    if (twice.GetBuffer() != once.GetBuffer())
        Fail("a model written, read and written again changes", once.GetBuffer(),
             twice.GetBuffer());
    return 0;
}
