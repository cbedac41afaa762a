#include "document/ConnectInfoSink.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
// Few documents are open at once: a short list is enough.
std::vector<std::pair<const CQoremuDoc*, CConnectInfoSink*>>& Sinks()
{
    static std::vector<std::pair<const CQoremuDoc*, CConnectInfoSink*>> sinks;
    return sinks;
}
} // namespace

void SetConnectInfoSink(const CQoremuDoc* pDoc, CConnectInfoSink* pSink)
{
    auto& sinks = Sinks();
    std::erase_if(sinks, [pDoc](const auto& entry) { return entry.first == pDoc; });
    if (pDoc != nullptr && pSink != nullptr)
        sinks.emplace_back(pDoc, pSink);
}

CConnectInfoSink* GetConnectInfoSink(const CQoremuDoc* pDoc)
{
    for (const auto& [pOwner, pSink] : Sinks())
        if (pOwner == pDoc)
            return pSink;
    return nullptr;
}
