// The main of every benchmark: registers the classes once, as the program does at start-up,
// then runs the benchmarks named on the command line.
#include "devices/RegisterAllClasses.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    RegisterAllClasses();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
