#pragma once
// Snapshots read from a trace file, for the engine's state messages.

#include "tools/botcheck/Messages.h"

#include <string>

namespace Botcheck {

// A source over the trace file's snapshots, in order. An empty source (with `error` set to
// the reader's message) when the file cannot be opened. A malformed snapshot ends the
// source early with the reader's message (the snapshot's number, line and cause) on the
// error output.
SnapshotSource TraceSource(const std::string& path, std::string& error);

} // namespace Botcheck
