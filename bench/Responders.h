#pragma once
// Players that answer botcheck's engine over the pipe service and do nothing else, for the
// turn benchmarks: a player's turn is set beside what its system calls alone cost.
// - BareResponder reads 4096 bytes at a time and writes the move in one piece;
// - SameCallsResponder makes the calls of Idlebot's line reader and move writer: refills of
//   1024 bytes through ReadWithin, the move in ten pieces;
// - DicebotSameCallsResponder makes those of Dicebot's pipe layer: a wait of at most 0.2
//   seconds and a read of 1024 bytes per refill, the move in ten pieces of "%6.2f" and
//   blanks.
// Each returns 0 after the last message ("-1" turn), another number when a call failed.

#include "platform/PipeService.h"
#include "tools/botcheck/Engine.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace BenchResponders {

namespace Service = platform::PipeService;

// The pipe service's name of a pipe that the engine calls `name`.
inline std::string PipePath(const std::string& name) {
    std::string path = "PIPE:" + name;
    for (char& c : path) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return path;
}

inline int BareResponder(const std::string& cmd, const std::string& state) {
    const int32_t in = Service::Open(PipePath(state), Service::ModeOldFile);
    const int32_t out = Service::Open(PipePath(cmd), Service::ModeNewFile);
    if (in == 0 || out == 0) return 1;
    static const char move[] = "0.00 0.00 0.00 0.00 0.00\n";
    std::string pending;
    for (;;) {
        int lines = 0;
        bool last = false;
        size_t from = 0;
        while (lines < Botcheck::StateMessageLines) {
            const size_t lf = pending.find('\n', from);
            if (lf != std::string::npos) {
                if (lines == 0) last = pending.compare(0, 2, "-1") == 0;
                ++lines;
                from = lf + 1;
                continue;
            }
            if (Service::WaitForChar(in, 2000000) == 0) return 2;
            char buffer[4096];
            const int32_t got = Service::Read(in, buffer, sizeof buffer);
            if (got <= 0) return 3;
            pending.append(buffer, static_cast<size_t>(got));
        }
        pending.erase(0, from);
        if (last) return 0;
        if (Service::Write(out, move, sizeof move - 1) != sizeof move - 1) return 4;
    }
}

// Counts the lines of each state message in the 1024-byte refills that `refill` makes
// (it returns the bytes read, or 0 or less when the input failed) and answers each message
// with `pieces`, one write each, without parsing anything.
template <typename Refill>
int AnswerInPieces(const std::string& cmd, const std::string& state, Refill refill,
                   std::span<const char* const> pieces) {
    const int32_t in = Service::Open(PipePath(state), Service::ModeOldFile);
    const int32_t out = Service::Open(PipePath(cmd), Service::ModeNewFile);
    if (in == 0 || out == 0) return 1;
    char buffer[1024];
    int32_t filled = 0;
    int32_t at = 0;
    for (;;) {
        bool last = false;
        for (int lines = 0; lines < Botcheck::StateMessageLines;) {
            if (at == filled) {
                filled = refill(in, buffer, static_cast<int32_t>(sizeof buffer));
                if (filled <= 0) return 2;
                at = 0;
            }
            const char* lf = static_cast<const char*>(
                std::memchr(buffer + at, '\n', static_cast<size_t>(filled - at)));
            if (lines == 0 && at + 1 < filled && buffer[at] == '-' && buffer[at + 1] == '1')
                last = true;
            if (lf == nullptr) {
                at = filled;
                continue;
            }
            at = static_cast<int32_t>(lf - buffer) + 1;
            ++lines;
        }
        if (last) return 0;
        for (const char* piece : pieces) {
            const auto n = static_cast<int32_t>(std::strlen(piece));
            if (Service::Write(out, piece, n) != n) return 4;
        }
    }
}

inline int SameCallsResponder(const std::string& cmd, const std::string& state) {
    static const char* const pieces[] = {"0.00", " ",    "0.00", " ",    "0.00",
                                         " ",    "0.00", " ",    "0.00", "\n"};
    return AnswerInPieces(
        cmd, state,
        [](int32_t in, char* buffer, int32_t size) {
            return Service::ReadWithin(in, buffer, size, 2000000);
        },
        pieces);
}

inline int DicebotSameCallsResponder(const std::string& cmd, const std::string& state) {
    static const char* const pieces[] = {"  0.00", " ",      "  0.00", " ",      "  0.00",
                                         " ",      "  0.00", " ",      "  0.00", "\n"};
    return AnswerInPieces(
        cmd, state,
        [](int32_t in, char* buffer, int32_t size) {
            if (Service::WaitForChar(in, 200000) == 0) return int32_t{0};
            return Service::Read(in, buffer, size);
        },
        pieces);
}

} // namespace BenchResponders
