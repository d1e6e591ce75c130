#pragma once
// Runs the botcheck program from tests: a scratch folder per test program and one call
// that runs botcheck with options and a player command and keeps what it printed.

#include "tests/paths/BuildPaths.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace BotcheckRun {

// A folder of its own for the outputs of one test, removed at the end.
class Scratch : public TempDir {
  public:
    Scratch() : TempDir("botverdict") {}
    const std::string& dir() const { return Path(); }
};

struct Verdict {
    int status = -1;    // botcheck's exit status
    std::string report; // its standard output (the player's own mixes in)
    std::string errors; // its error output, the player's included
    double seconds = 0; // how long botcheck ran
};

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string Bin(const std::string& program) {
    return buildpaths::BinDir() + "/" + program;
}

// Runs botcheck with `options` and the player command.
inline Verdict Botcheck(const Scratch&, const std::vector<std::string>& options,
                        const std::vector<std::string>& player) {
    std::vector<std::string> argv = {Bin("botcheck")};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back("--");
    argv.insert(argv.end(), player.begin(), player.end());
    const auto start = std::chrono::steady_clock::now();
    const platform::RunOutput run = testrun::RunProgram(argv);
    Verdict verdict;
    verdict.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    verdict.status = run.ended && run.ended->signal == 0 ? run.ended->code : -1;
    verdict.report = run.out;
    verdict.errors = run.err;
    return verdict;
}

inline bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace BotcheckRun
