#include "player/PipeIO.h"

#include "platform/PipeService.h"
#include "platform/TaskSignals.h"
#include "support/Assertions.h"
#include "support/Break.h"
#include "support/Debugging.h"
#include "support/DynStr1.h"
#include "support/DynStr3.h"
#include "support/Str0.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>

namespace PipeIO {

namespace Service = platform::PipeService;

namespace {

// Pause between retries of a read that found the end of data while no time-out is set.
constexpr int32_t DryPauseUs = 20000;

// A report: debugging goes on, then a debug pause shows the message and the value.
void Report(std::string_view message, int32_t value) {
    Debugging::DebugOn(0);
    Debugging::DebugPause(message, value);
}

int32_t MicrosecondsOf(int64_t milliseconds) {
    return static_cast<int32_t>(std::clamp<int64_t>(milliseconds * 1000, 0, INT32_MAX));
}

void Reopen(PipeRec& p) {
    Service::Close(p.FH);
    p.FH = Service::Open(Str0::StrView(p.Name), Service::ModeOldFile);
    Assertions::Assert(p.FH != 0, "Re-Open for read FAIL");
}

// Refills Buf. With a time-out, no input within it gives -2; that includes an engine that
// has closed its end, which ReadWithin (as WaitForChar) waits out instead of reporting the
// end of data, so a reader whose engine is gone times out within its time-out.
int32_t ReadBuffered(PipeRec& p) {
    int32_t count = 0;
    if (p.Timeout >= 0) {
        // The wait for input and the read in one service call: input that is already
        // waiting is read without a separate wait call.
        count = Service::ReadWithin(p.FH, p.Buf, BufSize, MicrosecondsOf(p.Timeout));
        if (count == 0) {
            p.TimedOut = true;
            return -2;
        }
    } else {
        count = Service::Read(p.FH, p.Buf, BufSize);
    }
    if (count >= 0 && count <= BufSize) p.Buf[count] = '\0';
    if (count < 0) {
        Report("ReadBuffered: reopen kludge", count);
        Reopen(p);
    } else if (count == 0) {
        // End of data without a time-out: wait a little (or until data comes) instead of
        // spinning.
        Report("ReadBuffered: ReadCnt 0", 0);
        (void)Service::WaitForChar(p.FH, DryPauseUs);
    } else {
        p.NeedRead = false;
        p.BufPos = 0;
    }
    return count;
}

// Reads one line, handing its bytes but the line feed to `store` in pieces (a piece per
// refill the line spans).
template <typename Store>
bool ReadToLF(Pipe p, Store store) {
    Assertions::Assert(p != nullptr, "xReadPipeLine() called on InvalidPipe");
    if (!p->ReadMode) {
        Debugging::DebugPause("xReadPipeLine(): NOT ReadMode", 0);
        Assertions::Fail("xReadPipeLine() called on WriteMode pipe");
    }
    for (;;) {
        if (Break::TstBreak()) {
            Report("ReadToLF(): TstBreak true", 0);
            p->ReadCnt = 0;
            p->NeedRead = true;
            return false;
        }
        if (p->NeedRead) p->ReadCnt = ReadBuffered(*p);
        if (p->ReadCnt == -2) throw PipeIOTimeOut();
        if (p->ReadCnt > 0 && !p->NeedRead) {
            const char* start = p->Buf + p->BufPos;
            const size_t left = static_cast<size_t>(p->ReadCnt - p->BufPos);
            const char* lf = static_cast<const char*>(std::memchr(start, '\n', left));
            const size_t taken = lf != nullptr ? static_cast<size_t>(lf - start) : left;
            store(std::string_view(start, taken));
            p->BufPos += static_cast<int32_t>(taken + (lf != nullptr ? 1 : 0));
            if (p->BufPos >= p->ReadCnt) p->NeedRead = true;
            if (lf != nullptr) return true;
        }
    }
}

} // namespace

void Init() {}
void Term() {}

Pipe InvalidPipe() {
    return nullptr;
}

Pipe OpenPipe(std::span<const char> name, bool write, uint8_t& res) {
    res = OpenFailed;
    constexpr size_t PathSize = 134;
    std::string path = "PIPE:";
    path += Str0::StrView(name);
    if (path.size() > PathSize) path.resize(PathSize);
    for (char& c : path) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    // Name keeps the path for reopening; a longer path would reopen another pipe.
    if (path.size() > NameSize - 1) {
        Service::SetIoErr(Service::ErrInvalidName);
        return nullptr;
    }
    const int32_t fh = Service::Open(path, write ? Service::ModeNewFile : Service::ModeOldFile);
    if (fh == 0) return nullptr;
    Pipe p = new (std::nothrow) PipeRec;
    if (p == nullptr) {
        Service::Close(fh);
        Service::SetIoErr(Service::ErrNoFreeStore);
        return nullptr;
    }
    p->FH = fh;
    std::memcpy(p->Name, path.data(), path.size());
    p->Name[path.size()] = '\0';
    p->BufPos = 0;
    p->ReadCnt = 0;
    p->Timeout = -1;
    p->NeedRead = true;
    p->TimedOut = false;
    p->ReadMode = !write;
    res = OpenOk;
    return p;
}

void SetReadTimeout(Pipe p, int32_t milliseconds) {
    Assertions::Assert(p != nullptr, "SetReadTimeout on InvalidPipe");
    p->Timeout = milliseconds < 0 ? -1 : milliseconds;
    p->TimedOut = false;
}

bool dReadPipeLine(Pipe p, DynStr& line) {
    DynStr1::dStrClr(line);
    return ReadToLF(p, [&line](std::string_view piece) {
        // Appended as DynStr3.dChrCat would append byte by byte, which skips NUL bytes.
        while (!piece.empty()) {
            const size_t nul = piece.find('\0');
            const std::string_view part = piece.substr(0, nul);
            if (!part.empty())
                DynStr3::dStr0Cat(std::span<const char>(part.data(), part.size()), line);
            if (nul == std::string_view::npos) break;
            piece.remove_prefix(nul + 1);
        }
    });
}

bool ReadPipeLineView(Pipe p, DynStr& spill, std::string_view& line) {
    // The usual line lies in the buffer up to its line feed: it is handed out where it lies,
    // after the steps ReadToLF takes up to there (the break test, a refill when the buffer
    // is used up, the time-out). Buf holds a NUL after the bytes of the refill, so one
    // search finds the line feed and makes sure no NUL comes before it.
    if (p != nullptr && p->ReadMode && !Break::TstBreak()) {
        if (p->NeedRead) {
            p->ReadCnt = ReadBuffered(*p);
            if (p->ReadCnt == -2) throw PipeIOTimeOut();
        }
        if (!p->NeedRead && p->ReadCnt > 0) {
            const char* start = p->Buf + p->BufPos;
            if (const char* lf = std::strchr(start, '\n'); lf != nullptr) {
                const auto length = static_cast<size_t>(lf - start);
                line = std::string_view(start, length);
                p->BufPos += static_cast<int32_t>(length + 1);
                if (p->BufPos >= p->ReadCnt) p->NeedRead = true;
                return true;
            }
        }
    }
    // A line across a refill or with NUL bytes, a refill that brought nothing, a break:
    // ReadToLF goes on from here.
    const bool whole = dReadPipeLine(p, spill);
    line = spill.view();
    return whole;
}

bool ReadPipeLine(Pipe p, std::span<char> line) {
    Assertions::Assert(!line.empty(), "ReadPipeLine: no room");
    size_t stored = 0;
    line[0] = '\0';
    const bool whole = ReadToLF(p, [&](std::string_view piece) {
        const size_t room = line.size() - 1 - stored;
        const size_t n = std::min(room, piece.size());
        std::memcpy(line.data() + stored, piece.data(), n);
        stored += n;
    });
    line[stored] = '\0';
    return whole;
}

bool ReadPipe(Pipe p, char& byte) {
    Assertions::Assert(p != nullptr, "ReadPipe called on InvalidPipe");
    if (!p->ReadMode) {
        Debugging::DebugPause("NOT ReadMode", 0);
        Assertions::Fail("ReadPipe called on WriteMode pipe");
    }
    bool ended = false;
    for (;;) {
        if (Break::TstBreak()) {
            Report("ReadPipe: TstBreak true", 0);
            return false;
        }
        if (ended) {
            // Nothing more will be read: wait for the break, within the time-out if any.
            if (platform::Wait(platform::BreakSignal, p->Timeout) == 0 && p->Timeout >= 0) {
                p->TimedOut = true;
                throw PipeIOTimeOut();
            }
            continue;
        }
        if (p->Timeout >= 0 && Service::WaitForChar(p->FH, MicrosecondsOf(p->Timeout)) == 0) {
            p->TimedOut = true;
            throw PipeIOTimeOut();
        }
        const int32_t got = Service::Read(p->FH, &byte, 1);
        if (got == 1) return true;
        if (got == 0) {
            ended = true;
            continue;
        }
        Report("ReadPipe() reopen kludge", got);
        Reopen(*p);
    }
}

bool ChkReadTimedout(Pipe p) {
    Assertions::Assert(p != nullptr, "ChkReadTimedout on InvalidPipe");
    const bool was = p->TimedOut;
    p->TimedOut = false;
    return was;
}

bool WritePipe(Pipe p, char byte) {
    Assertions::Assert(p != nullptr, "WritePipe on InvalidPipe");
    int32_t written = 0;
    if (!Break::TstBreak()) written = Service::Write(p->FH, &byte, 1);
    if (written != 1) {
        const int32_t err = Service::IoErr();
        Report("WritePipe: iRes not 1", written);
        Debugging::DebugPause("ioerr", err);
    }
    return written == 1;
}

bool WriteBufferPipe(Pipe p, std::span<const char> bytes, int32_t n) {
    Assertions::Assert(p != nullptr, "WriteBufferPipe on InvalidPipe");
    Assertions::Assert(n >= 0 && static_cast<size_t>(n) <= bytes.size(),
                       "WriteBufferPipe: count beyond the array");
    int32_t written = 0;
    if (!Break::TstBreak()) written = Service::Write(p->FH, bytes.data(), n);
    if (written != n) {
        const int32_t err = Service::IoErr();
        Report("WriteBufferPipe: Write blocked or FAIL", written);
        Debugging::DebugPause("IoErr", err);
    }
    return written == n;
}

bool WriteStringPipe(Pipe p, std::span<const char> text) {
    Assertions::Assert(p != nullptr, "WriteStringPipe on InvalidPipe");
    const int32_t n = static_cast<int32_t>(Str0::StrLen(text));
    int32_t written = 0;
    if (!Break::TstBreak()) written = Service::Write(p->FH, text.data(), n);
    if (written != n) Report("WriteStringPipe: Write blocked or FAIL", written);
    return written == n;
}

void FlushPipe(Pipe p) {
    if (p == nullptr || !p->ReadMode) return;
    const int32_t previous = Service::SetBlockingMode(p->FH, Service::NonBlockingMode);
    Assertions::Assert(previous != 0, "SetBlockingMode FAIL");
    char scratch = 0;
    while (Service::Read(p->FH, &scratch, 1) == 1) {
    }
    if (previous != Service::NonBlockingMode) {
        Assertions::Assert(Service::SetBlockingMode(p->FH, Service::BlockingMode) != 0,
                           "SetBlockingMode FAIL");
    }
}

void ClosePipe(Pipe& p) {
    if (p == nullptr) return;
    FlushPipe(p);
    Service::Close(p->FH);
    delete p;
    p = nullptr;
}

int32_t RevealPipeFH(Pipe p) {
    return p == nullptr ? 0 : p->FH;
}

int32_t ServePipeFH(Pipe& p) {
    if (p == nullptr) return 0;
    const int32_t fh = p->FH;
    delete p;
    p = nullptr;
    return fh;
}

bool IsPipeIOException() {
    const std::exception_ptr current = std::current_exception();
    if (!current) return false;
    try {
        std::rethrow_exception(current);
    } catch (const PipeIOTimeOut&) {
        return true;
    } catch (...) {
        return false;
    }
}

int32_t PipeIOException() {
    return IsPipeIOException() ? PipeIOTimeOut::Number : -1;
}

} // namespace PipeIO
