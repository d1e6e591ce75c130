// The trace reader built with -fno-exceptions and linked with nothing but its own sources
// (tests/model/noexceptions.cmake): a page compiled to WebAssembly without exceptions must
// be able to use it. Reads the trace named by the first argument and prints what the reader
// gave; the test compares that with the expected text in the second.

#include "model/TraceReader.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    TraceReader::Reader reader;
    const TraceReader::Opened opened = reader.Open(argv[1]);
    std::string got;
    if (!opened.ok()) {
        got = opened.Reason();
    } else {
        VantorSpecs::Snapshot s;
        int count = 0;
        TraceReader::Result result;
        while ((result = reader.Next(s)).IsSnapshot()) ++count;
        got = std::to_string(count) + " read; " +
              (result.IsEnd() ? std::string("end") : TraceReader::Message("", result.fault));
    }
    std::printf("%s\n", got.c_str());
    return got == argv[2] ? 0 : 1;
}
