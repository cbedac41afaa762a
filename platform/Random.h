#pragma once

// The classic C library generator that models rely on: the same seed gives the same draws on
// every machine (glibc's rand() is a different sequence). Named so it cannot be confused with
// the C library's own functions.
namespace qrand
{
constexpr int RAND_MAXIMUM = 32767;

// Reseeds the shared generator (the default seed is 1).
void Seed(unsigned int nSeed);

// The next draw, 0..32767.
int Next();
} // namespace qrand
