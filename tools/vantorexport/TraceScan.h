#pragma once
// Reading the trace for the exporter: a first pass that checks every snapshot and keeps
// only the times (so a bad trace is refused before any output is made and the ranges
// are known), then a stream that reads the snapshots again one at a time (memory does
// not grow with the match).

#include "model/MatchEvents.h"
#include "model/TraceReader.h"
#include "model/VantorSpecs.h"

#include <string>
#include <vector>

namespace TraceScan {

// The time of every snapshot in milliseconds, in file order. False with the reader's
// message in `error` when the file cannot be opened or a snapshot is malformed (which names
// the snapshot, from 1, its line and the cause). `events`, when given, is fed every
// snapshot of the pass.
bool ReadTimes(const std::string& path, std::vector<float>& times, std::string& error,
               MatchEvents::Finder* events = nullptr);

// Snapshots one after the other from the start of the file.
class Stream {
  public:
    explicit Stream(const std::string& path);
    // Reads up to and including snapshot `index` (from 0, at or after the current one) into
    // `snapshot`. False with a message when the file ends first or a snapshot is refused.
    bool ReadUpTo(long index, VantorSpecs::Snapshot& snapshot, std::string& error);

  private:
    std::string path_;
    TraceReader::Reader reader_;
    long next_ = 0; // number of the snapshot the next read gives
    bool opened_ = false;
};

} // namespace TraceScan
