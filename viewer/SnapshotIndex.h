#pragma once
// Random access to the snapshots of the open trace file. The index keeps, for every
// snapshot met while the file is streamed, its byte offset, its time and whether it gave
// every piece; never the snapshots themselves, so memory stays flat whatever the file's
// length. Going back to a snapshot reads it from its offset (one snapshot when it gave
// every piece; otherwise from the last one before it that did, because the reader keeps
// the pieces a snapshot leaves out); going forward past what was read streams ahead.
// Snapshots are numbered from 0 in file order. The match events are found beside the
// index, from each snapshot as it is met for the first time (a few bytes per event).

#include "model/MatchEvents.h"
#include "model/TraceReader.h"
#include "model/VantorSpecs.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace SnapshotIndex {

struct Entry {
    uint64_t offset;
    float time;
    bool complete;
};

class Index {
  public:
    // Forgets every entry (a new file).
    void Clear();
    // Records the next snapshot of the file (number Count()).
    void Add(uint64_t offset, float time, bool complete);
    // The end of the file was met: Count() is the number of snapshots.
    void MarkEnd() { ended_ = true; }
    bool EndKnown() const { return ended_; }
    std::size_t Count() const { return entries_.size(); }
    const Entry& operator[](std::size_t n) const { return entries_[n]; }

    // The snapshot from which reading rebuilds snapshot n exactly: n when it gave every
    // piece, else the last one before it that did, else 0 (reading from a cleared
    // snapshot).
    std::size_t RebuildFrom(std::size_t n) const;

    // Among the snapshots known: the one before the first whose time is later than
    // `timeMs` (0 when the first is later already). `decided` is false when every known
    // time is at or before `timeMs` and the end of the file was not met yet: a snapshot
    // further on may still be the answer.
    std::size_t AtTime(float timeMs, bool& decided) const;

  private:
    std::vector<Entry> entries_;
    bool ended_ = false;
};

// The reader's side: one trace file through a reader of its own, the index built as it is
// read, and the snapshot at the current position. A malformed snapshot stops a move at
// the last good one before it and is kept as the cursor's fault; nothing is thrown.
class Cursor {
  public:
    // Opens a trace file (the index is not touched until Start).
    TraceReader::Opened Open(std::string_view path) { return reader_.Open(path); }
    void Close() { reader_.Close(); }
    const std::string& Path() const { return reader_.Path(); }

    // Starts over on the open file and reads snapshot 0. False when the file holds no
    // snapshot or the first one is malformed (Fault says which).
    bool Start();

    // Moves to snapshot n: back by reading from an offset, ahead by streaming. False when
    // the file ends before snapshot n, or a snapshot on the way is malformed (Fault); the
    // cursor is then at the last snapshot before that.
    // `progress`, when given, is called every ProgressEvery snapshots streamed with the
    // snapshot number reached; returning false cancels the move, which then goes back to
    // where it started and returns false.
    bool Goto(std::size_t n, const std::function<bool(std::size_t)>& progress = {});
    // The next snapshot; false at the end of the file (the cursor stays).
    bool Next() { return Goto(position_ + 1); }
    // The last snapshot at or before a match time (AtTime); past the end, the last one.
    bool GotoTime(float timeMs, const std::function<bool(std::size_t)>& progress = {});
    // The last snapshot of the file.
    bool GotoEnd(const std::function<bool(std::size_t)>& progress = {});

    // The malformed snapshot the last move met; empty when none. It stays until taken.
    const std::optional<TraceReader::Fault>& Fault() const { return fault_; }
    void TakeFault() { fault_.reset(); }

    std::size_t Position() const { return position_; }
    const VantorSpecs::Snapshot& Current() const { return snapshot_; }
    const Index& Entries() const { return index_; }
    // The events of every snapshot met so far, each found once however often the
    // cursor goes back and forth.
    const MatchEvents::Finder& Events() const { return events_; }
    // How many snapshots were read from the file since Start (a measure of the cost of
    // moves, for tests and benchmarks).
    std::size_t Reads() const { return reads_; }

    static constexpr std::size_t ProgressEvery = 64;

  private:
    // Reads the snapshot after the reader's position; false at the end of the file.
    bool ReadOne();
    bool Stream(std::size_t n, const std::function<bool(std::size_t)>& progress);
    // After a malformed snapshot: reads the snapshot at the position again, so that what
    // the failed read filled in is gone.
    void Restore();

    TraceReader::Reader reader_{TraceReader::TimeOrder::Any};
    std::optional<TraceReader::Fault> fault_;

    Index index_;
    MatchEvents::Finder events_;
    VantorSpecs::Snapshot snapshot_;
    std::size_t position_ = 0;
    std::size_t readerAt_ = 0; // Number of the snapshot the reader reads next.
    std::size_t reads_ = 0;
};

} // namespace SnapshotIndex
