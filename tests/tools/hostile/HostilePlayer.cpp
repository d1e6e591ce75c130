// A player that breaks the contract on purpose, or writes its drawing records in odd ways,
// for botcheck's tests (never installed).
// Usage: hostile_player MODE PIDFILE -cp CMD -sp STATE. It writes its process id to PIDFILE
// first, so that a test can make sure it did not outlive botcheck. MODE is one of:
//   never-open  never opens its pipes
//   late        answers turn 2 after 1400 ms
//   garbage     answers turn 1 with bytes that are no move
//   split       writes every move in two parts with a 30 ms pause
//   twice       answers turn 2 twice
//   wrong-turn  puts the turn number before the move of turn 2 (the wrong one)
//   close-live  closes both pipes after turn 1 and lives on
//   crash       aborts in the middle of reading message 2
//   flood       floods its error output at turn 1, then ends with status 3 at turn 2
//   flood-hold  floods its error output at turn 1, makes PIDFILE.flooded and waits (at
//               most 10 s) for PIDFILE.measured before it answers; then plays on
//   requester   asks a requester at turn 1, then plays on
//   hang-end    never ends after the -1 message
//   end-at-3    ends with status 0 on reading message 3, before answering it
//   bad-end     ends with status 5 after the -1 message
//   chatty      writes a line to its standard output every turn and at its end
//   drawings    appends a log record to VANTOR_DEBUG_FILE every turn, on its first message
//               also a cross whose line ends on its second message, and on its third a
//               text for its first turn; without the variable it says so on its error
//               output
//   bad-drawings  appends records that do not read, one of turn 99, three lines of 30
//               bytes on its second message and, on its third, a last line without its
//               line feed

#include "platform/PipeService.h"
#include "platform/Requester.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace Service = platform::PipeService;

namespace {

std::string Upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool Put(int32_t out, const std::string& text) {
    return Service::Write(out, text.data(), static_cast<int32_t>(text.size())) ==
           static_cast<int32_t>(text.size());
}

// Appends `text` to the file named by VANTOR_DEBUG_FILE, as a player's drawing helper
// does; FALSE when the variable is not set.
bool Draw(const std::string& text) {
    const char* name = std::getenv("VANTOR_DEBUG_FILE");
    if (name == nullptr || *name == '\0') return false;
    if (std::FILE* file = std::fopen(name, "ab")) {
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
    return true;
}

// What the drawing modes write before the move of their `message`th message (from 1),
// which carries `turn`; `first` is the turn of the first message.
std::string Drawings(const std::string& mode, int message, int turn, int first) {
    const std::string t = std::to_string(turn);
    if (mode == "drawings") {
        std::string log = t + " log answering " + t + "\n";
        if (message == 1) return log + t + " cross aim blue 5 5";
        if (message == 2) return " 1\n" + log;
        if (message == 3) {
            const std::string f = std::to_string(first);
            return log + f + " text notes white 0 0 late for turn " + f + "\n";
        }
        return log;
    }
    if (message == 1) return t + " circle aim pink 1 2 3\n" + t + " log ok\n";
    if (message == 2) {
        std::string line = t + " log ";
        line.resize(29, 'x');
        return "99 log from a turn not sent\n" + line + "\n" + line + "\n" + line + "\n";
    }
    if (message == 3) return t + " squiggle 1 2\nx log no turn\n" + t + " log unended";
    return "";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: hostile_player MODE PIDFILE -cp CMD -sp STATE\n");
        return 2;
    }
    const std::string mode = argv[1];
    if (std::FILE* pid = std::fopen(argv[2], "w")) {
        std::fprintf(pid, "%d\n", static_cast<int>(getpid()));
        std::fclose(pid);
    }
    if (mode == "never-open") {
        Sleep(30000);
        return 0;
    }
    const int32_t in = Service::Open("PIPE:" + Upper(argv[6]), Service::ModeOldFile);
    const int32_t out = Service::Open("PIPE:" + Upper(argv[4]), Service::ModeNewFile);
    if (in == 0 || out == 0) return 10;
    std::string pending;
    int messages = 0;
    int firstTurn = 0;
    for (;;) {
        int lines = 0;
        std::string first;
        int turnSeen = 0;
        while (lines < 124) {
            const size_t lf = pending.find('\n');
            if (lf != std::string::npos) {
                if (lines == 0) {
                    first = pending.substr(0, lf);
                    turnSeen = static_cast<int>(std::strtol(first.c_str(), nullptr, 10));
                }
                pending.erase(0, lf + 1);
                if (++lines == 60 && mode == "crash" && turnSeen == 2) std::abort();
                continue;
            }
            if (Service::WaitForChar(in, 5000000) == 0) return 11;
            char buffer[4096];
            const int32_t got = Service::Read(in, buffer, sizeof buffer);
            if (got <= 0) return 12;
            pending.append(buffer, static_cast<size_t>(got));
        }
        const auto turn = static_cast<int>(std::strtol(first.c_str(), nullptr, 10));
        const std::string move = "0.00 0.00 0.00 0.00 0.00\n";
        if (mode == "chatty") {
            std::printf("chatty thinks about turn %d\n", turn);
            std::fflush(stdout);
        }
        if (turn == -1) {
            if (mode == "hang-end") Sleep(30000);
            return mode == "bad-end" ? 5 : 0;
        }
        if (mode == "end-at-3" && turn == 3) return 0;
        if (++messages == 1) firstTurn = turn;
        if ((mode == "drawings" || mode == "bad-drawings") &&
            !Draw(Drawings(mode, messages, turn, firstTurn)) && messages == 1)
            std::fprintf(stderr, "hostile_player: VANTOR_DEBUG_FILE is not set\n");
        if (mode == "late" && turn == 2) Sleep(1400);
        if ((mode == "flood" || mode == "flood-hold") && turn == 1) {
            std::string line(199, 'f');
            for (int i = 0; i < 10000; ++i) std::fprintf(stderr, "flood %d %s\n", i, line.c_str());
            std::fprintf(stderr, "flood: the last line\n");
            std::fflush(stderr);
        }
        if (mode == "flood-hold" && turn == 1) {
            // The test looks at what botcheck keeps while the flood is over and the
            // player still runs.
            const std::string flooded = std::string(argv[2]) + ".flooded";
            const std::string measured = std::string(argv[2]) + ".measured";
            if (std::FILE* mark = std::fopen(flooded.c_str(), "w")) std::fclose(mark);
            for (int waited = 0; waited < 10000 && access(measured.c_str(), F_OK) != 0;
                 waited += 10)
                Sleep(10);
        }
        if (mode == "flood" && turn == 2) return 3;
        if (mode == "requester" && turn == 1) {
            const std::string buttons[] = {"Go on", "Stop"};
            (void)platform::ShowRequester("hostile", "Play on?", buttons);
        }
        bool ok = true;
        if (mode == "garbage" && turn == 1) {
            ok = Put(out, "hello\x01world\n");
        } else if (mode == "split") {
            ok = Put(out, "0.00 0.00 ");
            Sleep(30);
            ok = ok && Put(out, "0.00 0.00 0.00\n");
        } else if (mode == "twice" && turn == 2) {
            ok = Put(out, move + move);
        } else if (mode == "wrong-turn" && turn == 2) {
            ok = Put(out, "1 " + move);
        } else {
            ok = Put(out, move);
        }
        if (!ok) return 13;
        if (mode == "close-live" && turn == 1) {
            Service::Close(in);
            Service::Close(out);
            Sleep(30000);
            return 0;
        }
    }
}
