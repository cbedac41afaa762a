#include "document/ConnectInfoSink.h"

#include <algorithm>
#include <cstddef>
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
// How many are set, readable before any is: every element removed asks, mostly with none set,
// and the list's guarded start-up is then not passed.
std::size_t g_nSinks = 0;
} // namespace

void SetConnectInfoSink(const CQoremuDoc* pDoc, CConnectInfoSink* pSink)
{
    auto& sinks = Sinks();
    std::erase_if(sinks, [pDoc](const auto& entry) { return entry.first == pDoc; });
    if (pDoc != nullptr && pSink != nullptr)
        sinks.emplace_back(pDoc, pSink);
    g_nSinks = sinks.size();
}

CConnectInfoSink* GetConnectInfoSink(const CQoremuDoc* pDoc)
{
    if (g_nSinks == 0)
        return nullptr;
    for (const auto& [pOwner, pSink] : Sinks())
        if (pOwner == pDoc)
            return pSink;
    return nullptr;
}
