/*
 * Reads a trace in two ways that share the same opening step and error wording. ReadTimes runs
 * through the whole file and succeeds only at a proper end, while Stream opens the file on its
 * first request and then moves forward, keeping its place in next_ between calls.
 */
#include "tools/vantorexport/TraceScan.h"

namespace TraceScan {

namespace {

bool Open(TraceReader::Reader& reader, const std::string& path, std::string& error) {
    const TraceReader::Opened opened = reader.Open(path);
    if (!opened.ok()) error = "cannot open the trace " + path + ": " + opened.Reason();
    return opened.ok();
}

} // namespace

bool ReadTimes(const std::string& path, std::vector<float>& times, std::string& error,
               MatchEvents::Finder* events) {
    times.clear();
    TraceReader::Reader reader;
    if (!Open(reader, path, error)) return false;
    VantorSpecs::Snapshot snapshot;
    for (;;) {
        const TraceReader::Result read = reader.Next(snapshot);
        if (read.IsEnd()) return true;
        if (read.IsMalformed()) {
            error = TraceReader::Message(path, read.fault);
            return false;
        }
        times.push_back(snapshot.time);
        if (events != nullptr) events->Add(snapshot);
    }
}

Stream::Stream(const std::string& path) : path_(path) {}

bool Stream::ReadUpTo(long index, VantorSpecs::Snapshot& snapshot, std::string& error) {
    if (!opened_) {
        if (!Open(reader_, path_, error)) return false;
        opened_ = true;
        next_ = 0;
    }
    // After a read up to snapshot 4, next_ is 5, so asking for 4 again is refused too. A caller
    // that needs a snapshot twice has to keep it.
    if (index < next_) {
        error = "snapshot " + std::to_string(index) + " asked for after " + std::to_string(next_);
        return false;
    }
    // Snapshots on the way are read into the same object and overwritten, so only the one asked
    // for remains.
    while (next_ <= index) {
        const TraceReader::Result read = reader_.Next(snapshot);
        if (read.IsMalformed()) {
            error = TraceReader::Message(path_, read.fault);
            return false;
        }
        if (read.IsEnd()) {
            error = path_ + " ended before snapshot " + std::to_string(index + 1) +
                    " (did it change while it was read?)";
            return false;
        }
        ++next_;
    }
    return true;
}

} // namespace TraceScan
