#pragma once

#include <cstdint>
#include <typeinfo>

// The answers kept for the last few keys seen, the latest first. A key is a class, named by its
// type_info or by its runtime class where the answer depends on that, or a class with the place
// of a part in it.
template <class TKey, class TValue> struct SAnswersSeen
{
    static constexpr int SEEN = 8;
    TKey aKey[SEEN] = {};
    TValue aValue[SEEN] = {};

    template <class TAnswer> [[gnu::always_inline]] TValue Ask(const TKey& key, TAnswer answer)
    {
        if (aKey[0] == key)
            return aValue[0];
        // Two keys asked in turn (a load's holder as it leaves a source, then a conveyor) trade
        // places here, as Answer would trade them, without the call.
        if (aKey[1] == key)
        {
            aKey[1] = aKey[0];
            aKey[0] = key;
            const TValue value = aValue[1];
            aValue[1] = aValue[0];
            aValue[0] = value;
            return value;
        }
        return Answer(key, answer);
    }

    // The answer for a key other than the latest two: from the others kept, or from answer() for
    // a key not kept, which then forgets the one seen longest ago. The key becomes the latest.
    template <class TAnswer> [[gnu::noinline]] TValue Answer(const TKey& key, TAnswer answer)
    {
        int k = 1;
        while (k < SEEN - 1 && !(aKey[k] == key))
            ++k;
        const TValue value = aKey[k] == key ? aValue[k] : answer();
        for (; k > 0; --k)
        {
            aKey[k] = aKey[k - 1];
            aValue[k] = aValue[k - 1];
        }
        aKey[0] = key;
        aValue[0] = value;
        return value;
    }
};

// The answer of answer() for an object of the class pClass, kept for the last few classes seen
// per thread and per calling site (each answer is a lambda of its own type): for questions of a
// path that runs for every load whose answer depends on the object's class alone.
template <class TAnswer> bool AnswerForClass(const void* pClass, TAnswer answer)
{
    thread_local SAnswersSeen<const void*, bool> s_seen;
    return s_seen.Ask(pClass, answer);
}

// A part of an object of some class: where it lies is fixed by the class and, where the class
// holds more than one part of the part's type, by where it lies in the object.
struct SPartOfClass
{
    const void* pClass = nullptr;
    std::intptr_t nFromTop = 0; // the part's place in the object
    bool operator==(const SPartOfClass&) const = default;
};

// dynamic_cast for paths that run for every load or every walker (a hand-over, a load made or
// removed, a leg tested): the answers are kept for the last few classes seen, per thread and per
// pair of types, so the class tree is walked, comparing class names as text, only when an object
// of another class comes by (a conveyor hands over to a handful of kinds in turn). A down-cast
// keeps whether the object is a T and then casts statically; a cross-cast to a side interface
// keeps where the T part lies from the B part, or that there is none.
template <class T, class B> [[gnu::always_inline]] inline T* CachedCast(B* p)
{
    if (p == nullptr)
        return nullptr;
    if constexpr (requires { static_cast<T*>(p); })
    {
        if (!AnswerForClass(&typeid(*p), [p] { return dynamic_cast<T*>(p) != nullptr; }))
            return nullptr;
        return static_cast<T*>(p);
    }
    else
    {
        constexpr std::intptr_t NOT_A_T = INTPTR_MIN;
        thread_local SAnswersSeen<SPartOfClass, std::intptr_t> s_seen;
        const auto nAt = reinterpret_cast<std::intptr_t>(p);
        const SPartOfClass part{&typeid(*p), nAt - reinterpret_cast<std::intptr_t>(
                                                       dynamic_cast<const volatile void*>(p))};
        const std::intptr_t nToT = s_seen.Ask(
            part,
            [p, nAt]
            {
                T* pT = dynamic_cast<T*>(p);
                return pT != nullptr ? reinterpret_cast<std::intptr_t>(pT) - nAt : NOT_A_T;
            });
        return nToT == NOT_A_T ? nullptr : reinterpret_cast<T*>(nAt + nToT);
    }
}
