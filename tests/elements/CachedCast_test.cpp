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
struct SOther : SBase
{
};
struct SOtherCarrier : SOther, SSide
{
};
} // namespace

// The kept answers belong to a few classes: objects of more classes than are kept coming by in any
// order, for a down-cast and a cross-cast, answer as the cast itself does.
TEST(CachedCast, AnswersAsTheCastForEveryClassInAnyOrder)
{
    SPlain plain;
    SCarrier carrier;
    SDerivedPlain derived;
    SOther other;
    SOtherCarrier otherCarrier;
    SBase* const aObjects[] = {&plain,  &carrier, &carrier, &plain,   &derived,
                               nullptr, &carrier, &derived, &other,   &otherCarrier,
                               &plain,  &other,   &carrier, &derived, &otherCarrier};
    for (SBase* p : aObjects)
    {
        EXPECT_EQ(CachedCast<SSide>(p), dynamic_cast<SSide*>(p));
        EXPECT_EQ(CachedCast<SPlain>(p), dynamic_cast<SPlain*>(p));
        EXPECT_EQ(CachedCast<SCarrier>(p), dynamic_cast<SCarrier*>(p));
    }
}
