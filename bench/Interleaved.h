#pragma once
// Google Benchmark set up with the repetitions of all benchmarks interleaved at random, so
// that every side of a comparison sees the same load on a noisy machine.

#include <benchmark/benchmark.h>
#include <vector>

namespace BenchSupport {

// Initializes the library with the command line and interleaving on. Returns false when an
// argument was not recognised (the library has said which).
inline bool InitializeInterleaved(int argc, char** argv) {
    // The library keeps pointers into the argument list, so it lives as long as the program.
    static std::vector<char*> args;
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.assign(argv, argv + argc);
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

} // namespace BenchSupport
