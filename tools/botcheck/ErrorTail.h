#pragma once
// An output of the player (its error output, or its standard output), read from a pipe as
// it arrives, of which only the end is kept: a player that floods it costs botcheck a
// bounded amount of memory and no disk at all. The reader runs on a thread of its own, so a flood
// never blocks the player for long, whatever the engine is waiting for.

#include "platform/PipeEnd.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace Botcheck {

class ErrorTail {
  public:
    static constexpr size_t DefaultKeep = 64 * 1024;

    explicit ErrorTail(size_t keep = DefaultKeep) : keep_(keep) {}
    ErrorTail(const ErrorTail&) = delete;
    ErrorTail& operator=(const ErrorTail&) = delete;
    ~ErrorTail(); // Stops the reader, also while a descendant of the player holds the pipe.

    // Makes the pipe; FALSE when it cannot.
    bool Open();
    // The end the player writes to (-1 before Open); it is closed on exec in this process.
    int writeEnd() const { return write_.Descriptor(); }
    // After the player has started: closes this process's write end and starts the reader.
    void StartReading();
    // Waits at most `milliseconds` until every writer has closed the pipe; TRUE when all did.
    bool AwaitEnd(int milliseconds);

    // The last bytes that arrived (at most `keep`), oldest first.
    std::string Text() const;
    // How many bytes arrived before those, no longer kept.
    uint64_t dropped() const;

  private:
    void ReadLoop();

    const size_t keep_;
    platform::PipeEnd read_;
    platform::PipeEnd write_;
    std::thread reader_;
    bool stop_ = false; // guarded by mutex_
    mutable std::mutex mutex_;
    std::condition_variable ended_;
    std::string buffer_; // the kept bytes; grows to twice `keep` before its head is cut
    uint64_t total_ = 0; // every byte that arrived
    bool atEnd_ = false;
};

} // namespace Botcheck
