#pragma once

#include <cstddef>
#include <functional>

// Runs a function on a thread of its own with a stack of the given size and waits for it; an
// exception the function throws is thrown again on the calling thread. The model reader and
// writer recurse once per element of a linked chain, which an ordinary thread stack cannot hold
// for long chains. When no thread can be made, the function runs on the calling thread.
void RunOnLargeStack(std::size_t nStackBytes, const std::function<void()>& fn);
