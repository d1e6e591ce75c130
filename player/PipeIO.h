#pragma once
// The pipe transport between a player and the game engine: opens a pipe of the pipe
// service by name, reads it line by line through a buffer of its own with an optional
// time-out, writes bytes and strings unbuffered, drains unread input and closes. Every
// operation stops when the break signal is set; a failed read closes and reopens the pipe
// by its name. The only exception raised is PipeIOTimeOut.

#include "support/DynStr0.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

namespace PipeIO {

// One open pipe. Owned by whoever holds the Pipe that refers to it.
struct PipeRec {
    int32_t FH = 0;       // handle of the pipe service
    int32_t BufPos = 0;   // next byte of Buf to hand out
    int32_t ReadCnt = 0;  // last refill: bytes in Buf, 0 at end of data, <0 failed, -2 time-out
    int32_t Timeout = -1; // read time-out in milliseconds; -1 waits without limit
    char Name[82] = {};   // the path as opened, kept for reopening
    char Buf[1025] = {};  // read buffer plus a terminator after each refill
    bool NeedRead = true; // Buf is used up
    bool ReadMode = true; // opened for reading
    bool TimedOut = false;
};

using Pipe = PipeRec*;

constexpr int32_t BufSize = 1024;
constexpr int32_t NameSize = 82;

// Open-result codes of OpenPipe.
constexpr uint8_t OpenOk = 0;
constexpr uint8_t OpenFailed = 14;

// The module's exception: a read that waited longer than the pipe's time-out.
class PipeIOTimeOut : public std::runtime_error {
  public:
    PipeIOTimeOut() : std::runtime_error("PipeIOTimeOut") {}
    static constexpr int32_t Number = 1;
};

void Init();
void Term();

// The null pipe.
Pipe InvalidPipe();

// Opens "PIPE:" + name (upper-cased) for writing when `write` is TRUE, else for reading.
// `name` may carry the pipe service's options ("state/8192"). `res` becomes OpenOk or
// OpenFailed; the result is the null pipe on failure. A path that does not fit Name
// (more than 81 characters) is refused, so that a reopen always finds the same pipe.
Pipe OpenPipe(std::span<const char> name, bool write, uint8_t& res);

// Sets the read time-out in milliseconds (a negative time waits without limit) and
// clears TimedOut.
void SetReadTimeout(Pipe p, int32_t milliseconds);

// Reads one line (without its line feed) into a dynamic string, which grows to hold it.
// TRUE when a whole line was read, FALSE when the break signal stopped the read.
bool dReadPipeLine(Pipe p, DynStr& line);

// The same into a character array: at most size - 1 characters are kept, then a NUL.
bool ReadPipeLine(Pipe p, std::span<char> line);

// Reads one line as dReadPipeLine does and hands it out as a view. A line that lies whole
// in the buffer and holds no NUL byte is handed out in place, without a copy; any other
// line is gathered in `spill` by dReadPipeLine. The view is good until the pipe is read
// again or `spill` changes. The byte after the view can be read too: the line feed, or the
// NUL after the text of `spill`.
bool ReadPipeLineView(Pipe p, DynStr& spill, std::string_view& line);

// Reads a single byte straight from the pipe, bypassing the buffer.
bool ReadPipe(Pipe p, char& byte);

// Returns TimedOut and clears it.
bool ChkReadTimedout(Pipe p);

// Unbuffered writes; each is one write of the pipe service and returns TRUE when every
// byte was written. A string ends at its first NUL or at the end of the array.
bool WritePipe(Pipe p, char byte);
bool WriteBufferPipe(Pipe p, std::span<const char> bytes, int32_t n);
bool WriteStringPipe(Pipe p, std::span<const char> text);

// Discards the input waiting in a read pipe.
void FlushPipe(Pipe p);

// Drains, closes and frees; the variable becomes the null pipe. A null pipe is left as is.
void ClosePipe(Pipe& p);

// The pipe service handle. ServePipeFH frees the record without closing the handle, which
// the caller takes over, and sets the variable to the null pipe.
int32_t RevealPipeFH(Pipe p);
int32_t ServePipeFH(Pipe& p);

// TRUE while the exception being handled comes from this module; PipeIOException gives
// its number (1), or -1 when no exception of this module is being handled.
bool IsPipeIOException();
int32_t PipeIOException();

} // namespace PipeIO
