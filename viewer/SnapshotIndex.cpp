/*
 * Finds snapshots by number or time in a file that can only be read forwards from an offset. Each
 * move ends in Goto, which seeks if that helps and then calls ReadOne until the wanted snapshot is
 * loaded; ReadOne extends the index and the events when it meets new ground. The reader's place,
 * the position and the loaded snapshot must agree after each move, so failed and cancelled moves
 * read their way back. Start comes first after opening a file.
 */
#include "viewer/SnapshotIndex.h"

namespace SnapshotIndex {

void Index::Clear() {
    entries_.clear();
    ended_ = false;
}

void Index::Add(uint64_t offset, float time, bool complete) {
    entries_.push_back({offset, time, complete});
}

std::size_t Index::RebuildFrom(std::size_t n) const {
    for (std::size_t k = n + 1; k-- > 0;)
        if (k < entries_.size() && entries_[k].complete) return k;
    return 0;
}

// Scans in file order: with times 0, 100 and 200, a request for 150 stops at the third entry and
// answers 1.
std::size_t Index::AtTime(float timeMs, bool& decided) const {
    for (std::size_t k = 0; k < entries_.size(); ++k) {
        if (entries_[k].time > timeMs) {
            decided = true;
            return k == 0 ? 0 : k - 1;
        }
    }
    decided = ended_;
    return entries_.empty() ? 0 : entries_.size() - 1;
}

bool Cursor::Start() {
    index_.Clear();
    events_.Clear();
    snapshot_ = {};
    position_ = 0;
    readerAt_ = 0;
    reads_ = 0;
    fault_.reset();
    if (!reader_.Seek(0)) return false;
    return ReadOne();
}

// When readerAt_ equals the count, the snapshot is new and is recorded; a lower value means a
// repeated read, which must not add its entry or events twice.
bool Cursor::ReadOne() {
    const TraceReader::Result result = reader_.Next(snapshot_);
    if (result.IsMalformed()) {
        fault_ = result.fault;
        return false;
    }
    if (result.IsEnd()) {
        if (readerAt_ == index_.Count()) index_.MarkEnd();
        return false;
    }
    if (readerAt_ == index_.Count()) {
        index_.Add(reader_.LastOffset(), snapshot_.time, reader_.LastComplete());
        events_.Add(snapshot_);
    }
    ++readerAt_;
    ++reads_;
    return true;
}

bool Cursor::Goto(std::size_t n, const std::function<bool(std::size_t)>& progress) {
    if (n == position_) return true;
    const std::size_t from = position_;
    if (index_.Count() > 0) {
        // Back, or ahead to where a snapshot past the current one can be rebuilt from:
        // read from the offset instead of streaming over what is known.
        const std::size_t known = n < index_.Count() ? n : index_.Count() - 1;
        const std::size_t rebuild = index_.RebuildFrom(known);
        // Going ahead, a seek pays only if it skips something: from 3 to 50, with 48 the last
        // complete one, reading starts at 48 and takes three snapshots.
        if (n < position_ || rebuild > position_) {
            if (!reader_.Seek(index_[rebuild].offset)) return false;
            // Before the first snapshot that gives every piece, the pieces left out keep
            // the values they had when the file was opened.
            if (!index_[rebuild].complete) snapshot_ = {};
            readerAt_ = rebuild;
        }
    }
    while (readerAt_ <= n) {
        if (!ReadOne()) {
            position_ = readerAt_ - 1;
            if (fault_) Restore();
            return false;
        }
        if (progress && reads_ % ProgressEvery == 0 && !progress(readerAt_ - 1)) {
            // Must be set before going back: with the old value Goto(from) would return at once
            // and leave the wrong snapshot loaded. The way back gets no hook, so it cannot be
            // cancelled.
            position_ = readerAt_ - 1;
            Goto(from);
            return false;
        }
    }
    position_ = n;
    return true;
}

// Needs position_ already set to the last good snapshot.
void Cursor::Restore() {
    if (index_.Count() == 0) return;
    const std::size_t rebuild = index_.RebuildFrom(position_);
    if (!reader_.Seek(index_[rebuild].offset)) return;
    if (!index_[rebuild].complete) snapshot_ = {};
    readerAt_ = rebuild;
    // These snapshots were read before, so they read again.
    while (readerAt_ <= position_ && ReadOne()) {
    }
}

bool Cursor::GotoTime(float timeMs, const std::function<bool(std::size_t)>& progress) {
    const std::size_t from = position_;
    bool decided = false;
    std::size_t target = index_.AtTime(timeMs, decided);
    while (!decided) {
        // Goto returns false both for a cancel and at the end of the file; this flag tells them
        // apart.
        bool cancelled = false;
        const bool read = Goto(index_.Count(), [&](std::size_t k) {
            cancelled = progress && !progress(k);
            return !cancelled;
        });
        if (cancelled) {
            // The cancelled Goto went back only to where this loop had got to, not to where the
            // whole move began.
            Goto(from);
            return false;
        }
        if (!read && !index_.EndKnown()) return false; // The file could not be read on.
        target = index_.AtTime(timeMs, decided);
    }
    return Goto(target, progress);
}

bool Cursor::GotoEnd(const std::function<bool(std::size_t)>& progress) {
    const std::size_t from = position_;
    while (!index_.EndKnown()) {
        bool cancelled = false;
        const bool read = Goto(index_.Count(), [&](std::size_t k) {
            cancelled = progress && !progress(k);
            return !cancelled;
        });
        if (cancelled) {
            Goto(from);
            return false;
        }
        if (!read && !index_.EndKnown()) return false;
    }
    // If the loop ran into the end, the cursor is already on the last snapshot and this returns at
    // once.
    return Goto(index_.Count() - 1, progress);
}

} // namespace SnapshotIndex
