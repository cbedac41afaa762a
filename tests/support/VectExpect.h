#pragma once

#include "geometry/Vect3f.h"

#include <gtest/gtest.h>

// Expects each coordinate of v within dTol of (x, y, z).
inline void ExpectVectNear(const CVect3f& v, double x, double y, double z, double dTol = 1e-12)
{
    EXPECT_NEAR(v.x, x, dTol);
    EXPECT_NEAR(v.y, y, dTol);
    EXPECT_NEAR(v.z, z, dTol);
}
