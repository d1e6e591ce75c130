#include "tools/botcheck/TraceSource.h"

#include "model/TraceFileIO.h"
#include "support/Assertions.h"
#include "support/DynStr0.h"

#include <cstdio>
#include <memory>

namespace Botcheck {

namespace {

// Keeps the trace reader open while a source uses it.
struct OpenTrace {
    OpenTrace() { TraceFileIO::Init(); }
    ~OpenTrace() { TraceFileIO::Term(); }
    OpenTrace(const OpenTrace&) = delete;
    OpenTrace& operator=(const OpenTrace&) = delete;
    bool failed = false;
};

} // namespace

SnapshotSource TraceSource(const std::string& path, std::string& error) {
    auto trace = std::make_shared<OpenTrace>();
    DynStr name;
    DynStr0::dStrInC(path, name);
    try {
        TraceFileIO::OpenInFile(name);
    } catch (const Assertions::AssertException&) {
        error = "cannot open the trace file " + path;
        return {};
    }
    return [trace](VantorSpecs::Snapshot& s) {
        if (trace->failed) return false;
        try {
            return TraceFileIO::GetNextState(s.time, s.pucks, s.bumpers, s.sleds);
        } catch (const Assertions::AssertException&) {
            std::fprintf(stderr,
                         "botcheck: malformed snapshot in the trace file; the match ends\n");
            trace->failed = true;
            return false;
        }
    };
}

} // namespace Botcheck
