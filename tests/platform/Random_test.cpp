/*
 * Pins the exact numbers that follow seed 1, so a change to the generator's arithmetic fails here.
 */
#include "platform/Random.h"

#include <gtest/gtest.h>

TEST(ClassicRandom, SeedOneGivesTheClassicSequence)
{
    qrand::Seed(1);
    const int aExpected[] = {41, 18467, 6334, 26500, 19169};
    for (int nExpected : aExpected)
        EXPECT_EQ(qrand::Next(), nExpected);

    qrand::Seed(1);
    EXPECT_EQ(qrand::Next(), 41); // reseeding restarts the sequence
}
