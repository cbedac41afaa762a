#include "elements/CachedCast.h"

#include <gtest/gtest.h>

namespace
{
struct SBase
{
    virtual ~SBase() = default;
};
struct SSide
{
    virtual ~SSide() = default;
};
struct SPlain : SBase
{
};
struct SCarrier : SBase, SSide
{
};
struct SDerivedPlain : SPlain
{
};
// The base twice, the side interface once: it lies at another place from each base part.
struct SLeft : SBase
{
};
struct SRight : SBase
{
};
struct STwice : SLeft, SRight, SSide
{
};
// Classes enough to pass the number kept: odd ones carry the side interface, or derive from the
// plain class.
template <int N> struct SNumbered : SBase
{
};
template <int N> struct SNumberedCarrier : SNumbered<N>, SSide
{
};
template <int N> struct SNumberedPlain : SPlain
{
};
} // namespace

// The kept answers belong to a few classes: objects of more classes than are kept coming by in any
// order, for a down-cast and a cross-cast, answer as the cast itself does. Two objects of a class
// share its answers, and an object holding the base twice finds its side interface from either.
TEST(CachedCast, AnswersAsTheCastForEveryClassInAnyOrder)
{
    SPlain plain;
    SCarrier carrier, carrier2;
    SDerivedPlain derived;
    SNumbered<0> a0;
    SNumberedCarrier<1> a1;
    SNumberedPlain<2> a2;
    SNumbered<3> a3;
    SNumberedCarrier<4> a4;
    SNumberedPlain<5> a5;
    SNumbered<6> a6;
    SNumberedCarrier<7> a7;
    STwice twice, twice2;
    SBase* const pLeft = static_cast<SLeft*>(&twice);
    SBase* const pRight = static_cast<SRight*>(&twice);
    SBase* const pRight2 = static_cast<SRight*>(&twice2);
    // Twelve classes: the first ones come by again after more than eight others.
    SBase* const aObjects[] = {
        &plain,  &carrier,  &carrier2, &plain, &derived, nullptr, &carrier, pLeft, pRight, pLeft,
        pRight2, &derived,  &a0,       &a1,    &a2,      &a3,     &a4,      &a5,   &a6,    &a7,
        &plain,  &carrier2, &derived,  &a0,    &a7,      &a1,     pRight,   &a6,   &plain, pLeft};
    for (SBase* p : aObjects)
    {
        EXPECT_EQ(CachedCast<SSide>(p), dynamic_cast<SSide*>(p));
        EXPECT_EQ(CachedCast<SPlain>(p), dynamic_cast<SPlain*>(p));
        EXPECT_EQ(CachedCast<SCarrier>(p), dynamic_cast<SCarrier*>(p));
    }
}
