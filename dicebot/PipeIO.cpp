#include "dicebot/PipeIO.h"

#include "dicebot/ProgramServices.h"
#include "platform/PipeService.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <thread>

namespace Dicebot::PipeIO {

namespace {

namespace Svc = platform::PipeService;

constexpr int32_t PathSize = 133; // "PIPE:", 127 characters of the name, a terminator.
constexpr auto QuietLimit = std::chrono::microseconds(ReadWaitMicros);
constexpr auto RetryPause = std::chrono::milliseconds(5);

void Check(bool condition, const char* message) {
    ProgramServices::Assert(condition, message, "PipeIO");
}

// Every operation on a pipe needs an open one; misuse ends the program instead of crashing.
void Require(Pipe pipe) {
    Check(pipe != nullptr, "PipeIO: no pipe");
}

// Counts how long a read has met nothing but the end of data. A writer that has closed its
// end makes every read give 0 at once, so the retries pause and the same 0.2 seconds limit
// applies to them as to a silent pipe.
class QuietTimer {
  public:
    void NoteEmpty() {
        const auto now = std::chrono::steady_clock::now();
        if (!quiet_) {
            quiet_ = true;
            since_ = now;
        }
        Check(now - since_ < QuietLimit, "PipeIO:read timeout");
        std::this_thread::sleep_for(RetryPause);
    }
    void NoteData() { quiet_ = false; }

  private:
    bool quiet_ = false;
    std::chrono::steady_clock::time_point since_;
};

// Refills Buf after waiting for input; gives the byte count of the read.
int32_t ReadBuffered(Pipe pipe) {
    Check(Svc::WaitForChar(pipe->FH, ReadWaitMicros) != 0, "PipeIO:read timeout");
    const int32_t count = Svc::Read(pipe->FH, pipe->Buf, BufSize);
    if (count >= 0 && count <= BufSize) pipe->Buf[count] = '\0';
    if (count < 0) {
        std::fprintf(stderr, "ReadBuffered: reopen kludge %i", static_cast<int>(count));
        Check(false, "NYI");
    }
    if (count > 0) {
        pipe->NeedRead = 0;
        pipe->BufPos = 0;
    }
    return count;
}

// Reads bytes up to a line feed, handing the others to `store` in pieces, one for each
// refill the line spans, with whether the piece ends the line.
template <typename Store>
bool ReadToLF(Pipe pipe, Store store) {
    Require(pipe);
    if (!pipe->ReadMode) {
        std::fprintf(stderr, "NOT ReadMode %i", 0);
        Check(false, "ReadPipeLine called on WriteMode pipe");
    }
    QuietTimer quiet;
    for (;;) {
        if (ProgramServices::TstBreak()) {
            std::fprintf(stderr, "ReadPipeLine: TstBreak true %i", 0);
            pipe->ReadCnt = 0;
            pipe->NeedRead = 1;
            return false;
        }
        if (pipe->NeedRead) pipe->ReadCnt = ReadBuffered(pipe);
        if (pipe->ReadCnt > 0) {
            quiet.NoteData();
            const char* const start = pipe->Buf + pipe->BufPos;
            const auto left = static_cast<size_t>(pipe->ReadCnt - pipe->BufPos);
            const char* const lf = static_cast<const char*>(std::memchr(start, '\n', left));
            const size_t taken = lf != nullptr ? static_cast<size_t>(lf - start) : left;
            store(std::string_view(start, taken), lf != nullptr);
            pipe->BufPos += static_cast<int32_t>(taken + (lf != nullptr ? 1 : 0));
            if (pipe->BufPos >= pipe->ReadCnt) pipe->NeedRead = 1;
            if (lf != nullptr) return true;
        } else {
            quiet.NoteEmpty();
        }
    }
}

} // namespace

Pipe InvalidPipe() {
    return nullptr;
}

Pipe OpenPipe(const char* name, bool writeMode, int32_t& result) {
    result = 1;
    char path[PathSize];
    std::snprintf(path, sizeof path, "PIPE:%.127s", name);
    ProgramServices::UpperCase(path);
    std::printf("%s\n", path);

    const int32_t handle = Svc::Open(path, writeMode ? Svc::ModeNewFile : Svc::ModeOldFile);
    if (handle == 0) return nullptr;
    Pipe pipe = new (std::nothrow) PipeRec;
    if (pipe == nullptr) {
        Svc::Close(handle);
        Svc::SetIoErr(Svc::ErrNoFreeStore);
        return nullptr;
    }
    pipe->FH = handle;
    // The name is kept for reports only; a longer path is cut to it on purpose.
    std::snprintf(pipe->Name, sizeof pipe->Name, "%.*s", NameSize - 1, path);
    pipe->BufPos = 0;
    pipe->ReadCnt = 0;
    pipe->NeedRead = 1;
    pipe->ReadMode = writeMode ? 0 : 1;
    result = 0;
    return pipe;
}

void FlushPipe(Pipe pipe) {
    if (pipe == nullptr || !pipe->ReadMode) return;
    const int32_t previous = Svc::SetBlockingMode(pipe->FH, Svc::NonBlockingMode);
    Check(previous != 0, "SetBlockingMode FAIL");
    char scratch;
    while (Svc::Read(pipe->FH, &scratch, 1) == 1) {
    }
    if (previous != Svc::NonBlockingMode)
        Check(Svc::SetBlockingMode(pipe->FH, Svc::BlockingMode) != 0, "SetBlockingMode FAIL");
}

void ClosePipe(Pipe& pipe) {
    if (pipe == nullptr) return;
    FlushPipe(pipe);
    Svc::Close(pipe->FH);
    delete pipe;
    pipe = nullptr;
}

bool ReadPipeLine(Pipe pipe, char* line, int32_t size) {
    int32_t length = 0;
    if (size > 0) line[0] = '\0';
    return ReadToLF(pipe, [&](std::string_view piece, bool) {
        // Characters beyond the array's room are dropped; the text stays terminated.
        const auto room = static_cast<size_t>(std::max(size - 1 - length, 0));
        const size_t n = std::min(room, piece.size());
        if (n == 0) return;
        std::memcpy(line + length, piece.data(), n);
        length += static_cast<int32_t>(n);
        line[length] = '\0';
    });
}

bool ReadPipeLine(Pipe pipe, std::string& line) {
    line.clear();
    return ReadToLF(pipe, [&](std::string_view piece, bool) { line.append(piece); });
}

bool ReadPipeLineView(Pipe pipe, std::string& spill, std::string_view& line) {
    // The usual line lies in the buffer up to its line feed: it is handed out at once, after
    // the break test ReadToLF makes first.
    if (pipe != nullptr && pipe->ReadMode && !pipe->NeedRead && pipe->ReadCnt > 0 &&
        !ProgramServices::TstBreak()) {
        const char* const start = pipe->Buf + pipe->BufPos;
        const auto left = static_cast<size_t>(pipe->ReadCnt - pipe->BufPos);
        if (const auto* lf = static_cast<const char*>(std::memchr(start, '\n', left))) {
            const auto length = static_cast<size_t>(lf - start);
            line = std::string_view(start, length);
            pipe->BufPos += static_cast<int32_t>(length + 1);
            if (pipe->BufPos >= pipe->ReadCnt) pipe->NeedRead = 1;
            return true;
        }
    }
    line = std::string_view();
    bool gathered = false;
    return ReadToLF(pipe, [&](std::string_view piece, bool ends) {
        // A line that lies whole in the buffer is handed out where it lies.
        if (!gathered && ends) {
            line = piece;
            return;
        }
        if (!gathered) spill.clear();
        gathered = true;
        spill.append(piece);
        line = spill;
    });
}

bool ReadPipe(Pipe pipe, char& byte) {
    Require(pipe);
    if (!pipe->ReadMode) {
        std::fprintf(stderr, "NOT ReadMode %i", 0);
        Check(false, "ReadPipe called on WriteMode pipe");
    }
    QuietTimer quiet;
    for (;;) {
        if (ProgramServices::TstBreak()) {
            std::fprintf(stderr, "ReadPipe: TstBreak true %i", 0);
            return false;
        }
        Check(Svc::WaitForChar(pipe->FH, ReadWaitMicros) != 0, "PipeIO:read timeout");
        const int32_t count = Svc::Read(pipe->FH, &byte, 1);
        if (count == 1) return true;
        if (count < 0) {
            std::fprintf(stderr, "ReadPipe() reopen kludge %i", static_cast<int>(count));
            Check(false, "NYI");
        }
        quiet.NoteEmpty();
    }
}

bool WritePipe(Pipe pipe, char byte) {
    Require(pipe);
    const int32_t written = ProgramServices::TstBreak() ? 0 : Svc::Write(pipe->FH, &byte, 1);
    if (written != 1) {
        const int32_t error = Svc::IoErr();
        std::fprintf(stderr, "WritePipe: iRes not 1 %i", static_cast<int>(written));
        std::fprintf(stderr, "ioerr %i", static_cast<int>(error));
    }
    return written == 1;
}

bool WriteBufferPipe(Pipe pipe, const char* buffer, int32_t count) {
    Require(pipe);
    const int32_t written = ProgramServices::TstBreak() ? 0 : Svc::Write(pipe->FH, buffer, count);
    if (written != count) {
        const int32_t error = Svc::IoErr();
        std::fprintf(stderr, "WriteBufferPipe: Write blocked or FAIL %i",
                     static_cast<int>(written));
        std::fprintf(stderr, "IoErr %i", static_cast<int>(error));
    }
    return written == count;
}

bool WriteStringPipe(Pipe pipe, const char* text) {
    Require(pipe);
    const auto count = static_cast<int32_t>(std::strlen(text));
    const int32_t written = ProgramServices::TstBreak() ? 0 : Svc::Write(pipe->FH, text, count);
    if (written != count) {
        std::fprintf(stderr, "WriteStringPipe: Write blocked or FAIL %i",
                     static_cast<int>(written));
    }
    return written == count;
}

int32_t RevealPipeFH(Pipe pipe) {
    Require(pipe);
    return pipe->FH;
}

int32_t ServePipeFH(Pipe& pipe) {
    Require(pipe);
    const int32_t handle = pipe->FH;
    delete pipe;
    pipe = nullptr;
    return handle;
}

} // namespace Dicebot::PipeIO
