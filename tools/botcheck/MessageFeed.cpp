/*
 * Pulls snapshots from a source and turns them into message text, keeping the current and previous
 * ones so velocities can be formed. Next loads a snapshot itself or adopts the one Prefetch read
 * into a third buffer. Open must succeed first, because the source is called unchecked.
 */
#include "tools/botcheck/MessageFeed.h"

#include "tools/botcheck/TraceSource.h"

#include <utility>

namespace Botcheck {

MessageFeed::MessageFeed()
    : current_(std::make_unique<VantorSpecs::Snapshot>()),
      previous_(std::make_unique<VantorSpecs::Snapshot>()) {}

MessageFeed::~MessageFeed() = default;

bool MessageFeed::Open(const std::string& tracePath, std::string& error) {
    source_ = tracePath.empty() ? SyntheticMatch() : TraceSource(tracePath, error);
    return static_cast<bool>(source_);
}

bool MessageFeed::NextSnapshot() {
    if (sourceEnded_) return false;
    std::swap(current_, previous_);
    havePrevious_ = snapshotsLoaded_ > 0;
    if (!source_(*current_)) {
        // Nothing was loaded, so the last snapshot played becomes current again, ready for Last.
        std::swap(current_, previous_);
        havePrevious_ = snapshotsLoaded_ > 1;
        sourceEnded_ = true;
        return false;
    }
    ++snapshotsLoaded_;
    return true;
}

bool MessageFeed::CommitPrefetched(bool sourceEnded) {
    if (sourceEnded) {
        havePrevious_ = snapshotsLoaded_ > 1;
        sourceEnded_ = true;
        return false;
    }
    // With A current, B previous and C ahead, the two swaps leave C current, A previous and B as
    // storage for the next Prefetch.
    std::swap(current_, previous_);
    std::swap(current_, next_);
    havePrevious_ = snapshotsLoaded_ > 0;
    ++snapshotsLoaded_;
    return true;
}

std::optional<std::string_view> MessageFeed::Next(int message, int32_t turn,
                                                  const MessageTweaks& tweaks) {
    const Prefetched ahead = prefetched_;
    prefetched_ = {};
    const bool ready = ahead.message == message;
    if (!(ready ? CommitPrefetched(ahead.sourceEnded) : NextSnapshot())) return std::nullopt;
    // Text built ahead ignores `turn` and `tweaks`; it carries the message number as its turn.
    return ready ? ahead.text : messages_.Write(turn, *current_, Previous(), tweaks);
}

void MessageFeed::Prefetch(int message) {
    if (sourceEnded_) return;
    if (!next_) next_ = std::make_unique<VantorSpecs::Snapshot>();
    prefetched_.message = message;
    prefetched_.sourceEnded = !source_(*next_);
    if (!prefetched_.sourceEnded)
        prefetched_.text = messages_.Write(message, *next_, current_.get());
}

std::string_view MessageFeed::Last(const MessageTweaks& tweaks) {
    // The Write below reuses the buffer that text built ahead points into.
    prefetched_ = {};
    if (snapshotsLoaded_ == 0) (void)NextSnapshot();
    return messages_.Write(-1, *current_, Previous(), tweaks);
}

} // namespace Botcheck
