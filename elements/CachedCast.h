#pragma once

#include <typeinfo>

// dynamic_cast for paths that run for every load (a hand-over, a load made or removed): the
// answer is kept for the class seen last, per thread and per pair of types, so the class tree is
// walked, comparing class names as text, only when an object of another class comes by. The
// answer yes still casts: a down-cast statically, a cross-cast to a side interface dynamically.
template <class T, class B> T* CachedCast(B* p)
{
    thread_local const std::type_info* s_pClass = nullptr;
    thread_local bool s_bIs = false;
    if (p == nullptr)
        return nullptr;
    const std::type_info& type = typeid(*p);
    if (&type != s_pClass)
    {
        s_pClass = &type;
        s_bIs = dynamic_cast<T*>(p) != nullptr;
    }
    if (!s_bIs)
        return nullptr;
    if constexpr (requires { static_cast<T*>(p); })
        return static_cast<T*>(p);
    else
        return dynamic_cast<T*>(p);
}
