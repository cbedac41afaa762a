#pragma once
// Heap allocations of the program so far: the library that holds this replaces the global
// allocation functions of every program that links it.
long long AllocationCount();
