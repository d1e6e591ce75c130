#pragma once
// Replays a record: the recorded state messages go to a new run of the player, without
// time limits (a person may sit in a debugger), and each answer is compared with the
// recorded one, byte for byte.

#include "tools/botcheck/Engine.h"

#include <string>
#include <vector>

namespace Botcheck {

struct ReplayOptions {
    std::string dir; // the record
    int from = 1;    // the first turn judged; earlier messages are sent and answered only
};

// Runs the replay, prints one line per turn and a summary to standard output; returns the
// exit status (0 when every judged answer is the recorded one and the player ended well,
// 1 when not, 2 when the record cannot be read).
int Replay(const ReplayOptions& replay, Options options, const std::vector<std::string>& command);

} // namespace Botcheck
