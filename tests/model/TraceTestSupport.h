#pragma once
// Helpers for the trace tests: scratch files, running the reader over a text, and
// building snapshots.

#include "model/TraceFileIO.h"
#include "model/VantorSpecs.h"
#include "support/Assertions.h"
#include "support/DynStr0.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace TraceTest {

// Requesters answer at once in every test.
inline const bool answersScripted = [] { return setenv("VANTOR_ANSWERS", "Ok", 1) == 0; }();

inline DynStr Name(const std::string& path) {
    DynStr name;
    DynStr0::dStrInC(path, name);
    return name;
}

// A scratch folder of its own for each test, removed with its files at the end.
class ScratchDir : public TempDir {
  public:
    ScratchDir() : TempDir("vantor-model") {}
};

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What reading a whole trace gave: the snapshots in order, and the message of the
// assertion that stopped the read (empty when the read ended normally).
struct ReadResult {
    std::vector<VantorSpecs::Snapshot> snapshots;
    std::string failure;
    bool falseAgain = true; // GetNextState stayed false after the end.
};

// Reads the trace at `path` snapshot by snapshot into a snapshot that starts as `start`.
inline ReadResult ReadTrace(const std::string& path, const VantorSpecs::Snapshot& start = {}) {
    ReadResult result;
    VantorSpecs::Snapshot s = start;
    TraceFileIO::OpenInFile(Name(path));
    ::testing::internal::CaptureStderr();
    try {
        while (TraceFileIO::GetNextState(s.time, s.pucks, s.bumpers, s.sleds))
            result.snapshots.push_back(s);
        result.falseAgain = !TraceFileIO::GetNextState(s.time, s.pucks, s.bumpers, s.sleds);
    } catch (const Assertions::AssertException&) {
        const std::string err = ::testing::internal::GetCapturedStderr();
        // The assertion line reads "Assertion <program>: <message>".
        const auto at = err.find("Assertion ");
        const auto colon = at == std::string::npos ? at : err.find(": ", at);
        const auto end = colon == std::string::npos ? colon : err.find('\n', colon);
        result.failure =
            colon == std::string::npos ? "?" + err : err.substr(colon + 2, end - colon - 2);
        TraceFileIO::CloseInFile();
        return result;
    }
    ::testing::internal::GetCapturedStderr();
    TraceFileIO::CloseInFile();
    return result;
}

// The text of a snapshot with the given sections, each a list of lines.
inline std::string SnapshotText(const std::string& time, const std::vector<std::string>& pucks,
                                const std::vector<std::string>& bumpers,
                                const std::vector<std::string>& sleds) {
    std::string text = "snapshot " + time + "\n";
    text += std::to_string(pucks.size()) + "\n";
    for (const auto& l : pucks) text += l + "\n";
    text += std::to_string(bumpers.size()) + "\n";
    for (const auto& l : bumpers) text += l + "\n";
    text += std::to_string(sleds.size() / 2) + "\n";
    for (const auto& l : sleds) text += l + "\n";
    return text;
}

} // namespace TraceTest
