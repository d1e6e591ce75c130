#pragma once
// Runs a program from a test to its end, with its input empty and its outputs caught, at
// most a bound: a program that hangs fails the test with its name instead of stalling the
// suite.

#include "platform/Subprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace testrun {

using namespace std::chrono_literals;

// `options` brings the test's changes to the environment and streams (its argv is
// replaced by `argv`; its standard streams default to empty input and caught outputs).
inline platform::RunOutput RunProgram(const std::vector<std::string>& argv,
                                      platform::SpawnOptions options = {},
                                      std::chrono::milliseconds bound = 60s) {
    options.argv = argv;
    using Kind = platform::Stream::Kind;
    if (options.in.kind == Kind::Inherit) options.in = platform::Stream::Null();
    if (options.out.kind == Kind::Inherit) options.out = platform::Stream::Pipe();
    if (options.err.kind == Kind::Inherit) options.err = platform::Stream::Pipe();
    platform::RunOutput run = platform::Run(options, bound);
    if (!run.started.ok()) ADD_FAILURE() << run.started.Text();
    if (run.timedOut())
        ADD_FAILURE() << argv.front() << " did not end within " << bound.count() << " ms";
    return run;
}

// The blank-separated words of a command line written as one string.
inline std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

} // namespace testrun
