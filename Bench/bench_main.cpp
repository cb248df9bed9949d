#include <benchmark/benchmark.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // Sounds play on OpenAL Soft's null back end unless the environment names another.
    setenv("ALSOFT_DRIVERS", "null", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
