#pragma once
// The state messages of a match, in order: snapshots from the source (a trace file or the
// synthetic match), each message built from the current snapshot and the previous one.
// The next plain message can be built ahead while the player thinks (Prefetch); the next
// turn then takes it as it is.

#include "tools/botcheck/Messages.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Botcheck {

class MessageFeed {
  public:
    MessageFeed();
    ~MessageFeed();
    MessageFeed(const MessageFeed&) = delete;
    MessageFeed& operator=(const MessageFeed&) = delete;

    // Opens the snapshots of the trace file `tracePath`, or the synthetic match when it is
    // empty; FALSE with `error` set when the file cannot be opened.
    bool Open(const std::string& tracePath, std::string& error);

    // Message `message` (from 1), carrying `turn`, changed by `tweaks`: the one built ahead
    // when it is this one, else one built now from the next snapshot. Nothing once the
    // source has ended. The text stays valid until the next message is built.
    std::optional<std::string_view> Next(int message, int32_t turn, const MessageTweaks& tweaks);
    // Builds plain message `message` (its turn its number) ahead from the next snapshot,
    // unless the source has ended.
    void Prefetch(int message);
    // The number (from 1) of the snapshot the latest message from Next was built from, as
    // the source counts its snapshots; 0 before the first.
    int snapshotNumber() const { return snapshotsLoaded_; }
    // Forgets a message built ahead.
    void DropPrefetched() { prefetched_ = {}; }
    // The -1 message, from the last snapshot played (the first one when none was: a match
    // of no turns still sends a full state).
    std::string_view Last(const MessageTweaks& tweaks);

  private:
    bool NextSnapshot();
    // Makes the snapshot built ahead the current one, as NextSnapshot would; FALSE when the
    // source had none (`sourceEnded`).
    bool CommitPrefetched(bool sourceEnded);
    const VantorSpecs::Snapshot* Previous() const {
        return havePrevious_ ? previous_.get() : nullptr;
    }

    SnapshotSource source_;
    std::unique_ptr<VantorSpecs::Snapshot> current_;
    std::unique_ptr<VantorSpecs::Snapshot> previous_;
    std::unique_ptr<VantorSpecs::Snapshot> next_; // the snapshot built ahead
    struct Prefetched {
        int message = 0;          // the message number it is for; 0: nothing built ahead
        bool sourceEnded = false; // the source had no snapshot for it
        std::string_view text;    // in messages_' buffer
    } prefetched_;
    bool havePrevious_ = false;
    bool sourceEnded_ = false;
    int snapshotsLoaded_ = 0;
    MessageWriter messages_;
};

} // namespace Botcheck
