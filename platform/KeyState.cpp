/*
 * Keeps one replaceable callback in a function-local static, which is built at its first use
 * whatever the start-up order, and answers false while it is empty.
 */
#include "platform/KeyState.h"

#include <utility>

#include "platform/Safeguards.h"

namespace
{
std::function<bool()>& Provider()
{
    static std::function<bool()> provider;
    return provider;
}
} // namespace

bool IsCtrlKeyHeld()
{
    const std::function<bool()>& provider = Provider();
    return provider ? provider() : false;
}

std::function<bool()> SetCtrlKeyStateProvider(std::function<bool()> provider)
{
    return std::exchange(Provider(), std::move(provider));
}
