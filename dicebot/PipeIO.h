#pragma once
// The dice player's pipe layer over the PIPE: service: buffered line reads that wait at most
// 0.2 seconds for input, unbuffered writes, draining and closing. Every failure ends the
// program through its assertion; reports go to the error output.

#include <cstdint>
#include <string>
#include <string_view>

namespace Dicebot::PipeIO {

constexpr int32_t BufSize = 1024;
constexpr int32_t NameSize = 81;
constexpr int32_t ReadWaitMicros = 200000; // How long every read waits for input.

struct PipeRec {
    int32_t FH = 0;
    int32_t BufPos = 0;
    int32_t ReadCnt = 0;
    char Name[NameSize] = {}; // The opened path; kept for reports only.
    char Buf[BufSize + 1] = {};
    int32_t NeedRead = 1;
    int32_t ReadMode = 0;
};

using Pipe = PipeRec*;

Pipe InvalidPipe();

// Opens "PIPE:" + `name` (upper case; the path is echoed on the standard output) for writing
// or for reading. `result` is 0 when the pipe is open and 1 otherwise.
Pipe OpenPipe(const char* name, bool writeMode, int32_t& result);

// Drains a read pipe, closes it, frees the record and sets `pipe` to null. Null is accepted.
void ClosePipe(Pipe& pipe);

// Discards all input waiting in a read pipe; does nothing for other pipes.
void FlushPipe(Pipe pipe);

// Reads one line without its line feed. The fixed form stores at most size - 1 characters
// (later ones are dropped) and a terminator; the other form grows `line` as needed.
// Both give false when the break signal stopped the read.
bool ReadPipeLine(Pipe pipe, char* line, int32_t size);
bool ReadPipeLine(Pipe pipe, std::string& line);

// Reads one line as ReadPipeLine does and hands it out as a view. A line that lies whole in
// the buffer is handed out where it lies, without a copy; any other is gathered in `spill`.
// The view is good until the pipe is read again or `spill` changes. The byte after the view
// can be read too: the line feed, or the terminator of `spill`.
bool ReadPipeLineView(Pipe pipe, std::string& spill, std::string_view& line);

// Reads one byte directly from the pipe, bypassing the buffer.
bool ReadPipe(Pipe pipe, char& byte);

// Unbuffered writes; each is one write of the pipe service and gives true when all bytes
// were written. Nothing is written while the break signal is set.
bool WritePipe(Pipe pipe, char byte);
bool WriteBufferPipe(Pipe pipe, const char* buffer, int32_t count);
bool WriteStringPipe(Pipe pipe, const char* text);

// The handle of an open pipe; ServePipeFH also frees the record without closing the handle
// and sets `pipe` to null, handing the handle over to the caller.
int32_t RevealPipeFH(Pipe pipe);
int32_t ServePipeFH(Pipe& pipe);

} // namespace Dicebot::PipeIO
