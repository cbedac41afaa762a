// Feeds arbitrary bytes to the measuring-device link's frame reader, split into reads at every
// ETX as a line may deliver them. Whatever the bytes, it neither crashes nor hangs, the text it
// keeps waiting stays within one frame and its slack, and every carton it makes has a size.
#include "data/DimloSerialLink.h"
#include "devices/loads/BoxOfCarton.h"
#include "devices/loads/CommSPPartSource.h"
#include "document/QoremuDoc.h"
#include "platform/Messages.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    static CMessageRecorder s_messages; // reports are recorded, never shown
    SetMessageHost(&s_messages);
    s_messages.Clear();
    CQoremuDoc doc;
    auto* pSource = new CGLCommSPPartSource;
    std::string strName;
    pSource->m_nId = doc.NewElementName("COMM_SOURCE_", strName);
    pSource->m_strName = strName;
    pSource->SetDocument(&doc);
    doc.AddElement(pSource, true);
    CDimloSerialLink link(pSource);

    const std::string_view input(reinterpret_cast<const char*>(pData), nSize);
    std::vector<CGLBoxOfCarton*> queue;
    for (std::size_t nPos = 0; nPos < input.size();)
    {
        std::size_t nEnd = input.find('\x03', nPos);
        nEnd = nEnd == std::string_view::npos ? input.size() : nEnd + 1;
        link.Receive(std::string(input.substr(nPos, nEnd - nPos)), queue);
        nPos = nEnd;
        if (link.GetReceiveText().size() > CDimloSerialLink::MAX_PENDING + 1024)
            std::abort();
        // A record makes at most 999 cartons.
        if (queue.size() > 999 * (input.size() / 34 + 1))
            std::abort();
    }
    for (CGLBoxOfCarton* p : queue)
    {
        if (!(p->GetLength() >= 0.0f) || !(p->GetWidth() >= 0.0f) || !(p->GetHeight() >= 0.0f))
            std::abort();
        delete p;
    }
    SetMessageHost(nullptr);
    return 0;
}
