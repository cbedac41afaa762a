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
} // namespace

// The kept answer belongs to one class: objects of other classes coming by in any order, for a
// down-cast and a cross-cast, answer as the cast itself does.
TEST(CachedCast, AnswersAsTheCastForEveryClassInAnyOrder)
{
    SPlain plain;
    SCarrier carrier;
    SDerivedPlain derived;
    SBase* const aObjects[] = {&plain,   &carrier, &carrier, &plain,
                               &derived, nullptr,  &carrier, &derived};
    for (SBase* p : aObjects)
    {
        EXPECT_EQ(CachedCast<SSide>(p), dynamic_cast<SSide*>(p));
        EXPECT_EQ(CachedCast<SPlain>(p), dynamic_cast<SPlain*>(p));
        EXPECT_EQ(CachedCast<SCarrier>(p), dynamic_cast<SCarrier*>(p));
    }
}
