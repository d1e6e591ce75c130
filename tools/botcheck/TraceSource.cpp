/*
 * Opens a trace and hands out its snapshots through a lambda that holds the reader. Each call
 * reads one snapshot and returns false when there is none to give.
 */
#include "tools/botcheck/TraceSource.h"

#include "model/TraceReader.h"

#include <cstdio>
#include <memory>

namespace Botcheck {

SnapshotSource TraceSource(const std::string& path, std::string& error) {
    // Copies of the lambda share this reader, so they advance one common position and keep it
    // alive.
    auto reader = std::make_shared<TraceReader::Reader>();
    const TraceReader::Opened opened = reader->Open(path);
    if (!opened.ok()) {
        error = "cannot open the trace file " + path + ": " + opened.Reason();
        return {};
    }
    return [reader](VantorSpecs::Snapshot& s) {
        const TraceReader::Result read = reader->Next(s);
        if (read.IsMalformed() && reader->IsOpen()) {
            std::fprintf(stderr, "botcheck: %s\nbotcheck: the match ends at this snapshot\n",
                         TraceReader::Message(reader->Path(), read.fault).c_str());
            reader->Close(); // Reported once; the source stays ended.
        }
        return read.IsSnapshot();
    };
}

} // namespace Botcheck
