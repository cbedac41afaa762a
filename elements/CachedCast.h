#pragma once

#include <typeinfo>

// The classes a CachedCast has seen last, the latest first, with its answer for each. A class is
// named by its type_info, or by its runtime class where the answer depends on that.
struct SCastsSeen
{
    static constexpr int SEEN = 8;
    const void* apClass[SEEN] = {};
    bool abIs[SEEN] = {};
    // The answer for a class other than the latest: from the others kept, or from answer() for a
    // class not kept, which then forgets the one seen longest ago. The class becomes the latest.
    template <class TAnswer> [[gnu::noinline]] bool Answer(const void* pClass, TAnswer answer)
    {
        int k = 1;
        while (k < SEEN - 1 && apClass[k] != pClass)
            ++k;
        const bool bIs = apClass[k] == pClass ? abIs[k] : answer();
        for (; k > 0; --k)
        {
            apClass[k] = apClass[k - 1];
            abIs[k] = abIs[k - 1];
        }
        apClass[0] = pClass;
        abIs[0] = bIs;
        return bIs;
    }
};

// The answer of answer() for an object of the class pClass, kept for the last few classes seen
// per thread and per calling site (each answer is a lambda of its own type): for questions of a
// path that runs for every load whose answer depends on the object's class alone.
template <class TAnswer> bool AnswerForClass(const void* pClass, TAnswer answer)
{
    thread_local SCastsSeen s_seen;
    if (s_seen.apClass[0] == pClass)
        return s_seen.abIs[0];
    // Two classes asked in turn (a load's holder as it leaves a source, then a conveyor) trade
    // places here, as Answer would trade them, without the call.
    if (s_seen.apClass[1] == pClass)
    {
        s_seen.apClass[1] = s_seen.apClass[0];
        s_seen.apClass[0] = pClass;
        const bool bIs = s_seen.abIs[1];
        s_seen.abIs[1] = s_seen.abIs[0];
        s_seen.abIs[0] = bIs;
        return bIs;
    }
    return s_seen.Answer(pClass, answer);
}

// dynamic_cast for paths that run for every load (a hand-over, a load made or removed): the
// answers are kept for the last few classes seen, per thread and per pair of types, so the class
// tree is walked, comparing class names as text, only when an object of another class comes by
// (a conveyor hands over to a handful of kinds in turn). The answer yes still casts: a down-cast
// statically, a cross-cast to a side interface dynamically.
template <class T, class B> T* CachedCast(B* p)
{
    if (p == nullptr)
        return nullptr;
    if (!AnswerForClass(&typeid(*p), [p] { return dynamic_cast<T*>(p) != nullptr; }))
        return nullptr;
    if constexpr (requires { static_cast<T*>(p); })
        return static_cast<T*>(p);
    else
        return dynamic_cast<T*>(p);
}
