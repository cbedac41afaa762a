/*
 * Steps one shared state modulo 2^32 and returns bits 16 to 30; seed 1 draws 41 first.
 */
#include "platform/Random.h"

namespace
{
unsigned int g_nState = 1;
}

void qrand::Seed(unsigned int nSeed)
{
    g_nState = nSeed;
}

int qrand::Next()
{
    g_nState = g_nState * 214013u + 2531011u;
    return static_cast<int>((g_nState >> 16) & 0x7FFF);
}
