// Child processes: streams, environment, ends and bounds, the start failures, functions
// run in a copy of the program, and reading output while another process holds the pipe.

#include "platform/PipeEnd.h"
#include "platform/Subprocess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::ExitStatus;
using platform::PipeEnd;
using platform::RunOutput;
using platform::SpawnOptions;
using platform::Stream;
using platform::Subprocess;

// Both outputs are piped so that Run and Collect can hand them back as text. Standard input is
// left at the options' default; a test that feeds the script sets `in` to a pipe itself.
SpawnOptions Shell(const std::string& script) {
    SpawnOptions options;
    options.argv = {"/bin/sh", "-c", script};
    options.out = Stream::Pipe();
    options.err = Stream::Pipe();
    return options;
}

// Reads the file's bytes unchanged. A file that cannot be opened gives "", the same as an empty
// one, so a caller has to expect some text to notice a missing file.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A process that is gone, or only waits to be collected by someone else.
bool Gone(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    // No line can be read once the process has been collected, since its /proc entry goes with it.
    if (!std::getline(stat, line)) return true;
    // The command name stands in parentheses and may itself hold spaces or a ")", so the search
    // runs from the end. In "12 (sleep) Z 1" the last ")" is at 9 and the state letter at 11,
    // which is close + 2; Z marks a zombie.
    const size_t close = line.rfind(')');
    return close != std::string::npos && line.size() > close + 2 && line[close + 2] == 'Z';
}

TEST(Subprocess, RunsToTheEndWithItsOutputsAndStatus) {
    struct Case {
        const char* script;
        const char* input;
        const char* out;
        const char* err;
        // What RunOutput::Status() gives: the exit code, or 128 plus the signal's number as a
        // shell reports it, so 143 for SIGTERM.
        int status;
    };
    const Case cases[] = {
        {"echo one; echo two >&2; exit 3", "", "one\n", "two\n", 3},
        {"cat; echo end >&2", "fed\nlines", "fed\nlines", "end\n", 0},
        {"read a; echo \"[$a]\"", "first\nsecond\n", "[first]\n", "", 0},
        {"kill -TERM $$", "", "", "", 128 + SIGTERM},
        {"printf 'no line feed'", "", "no line feed", "", 0},
    };
    for (const Case& c : cases) {
        SpawnOptions options = Shell(c.script);
        options.in = Stream::Pipe();
        const RunOutput run = platform::Run(options, 30s, c.input);
        // Without a start the other results mean nothing, so this ends the whole test, while the
        // EXPECT lines below let the remaining cases run.
        ASSERT_TRUE(run.started.ok()) << run.started.Text();
        EXPECT_FALSE(run.timedOut()) << c.script;
        EXPECT_EQ(run.out, c.out) << c.script;
        EXPECT_EQ(run.err, c.err) << c.script;
        EXPECT_EQ(run.Status(), c.status) << c.script;
    }
}

TEST(Subprocess, InputAndOutputFlowTogetherBeyondThePipesBuffers) {
    // More than the kernel's pipe buffers in both directions: a reader that waited for the
    // input to be written before reading would never end.
    std::string data;
    // Numbered lines make each stretch of the data different, so a lost, repeated or swapped block
    // cannot go unnoticed.
    for (int i = 0; data.size() < 3'000'000; ++i) data += "line " + std::to_string(i) + "\n";
    // The second cat reads the empty /dev/null and adds nothing, so the error output holds just
    // the "done" written after all the input was copied.
    SpawnOptions options = Shell("cat; cat >&2 </dev/null; echo done >&2");
    options.in = Stream::Pipe();
    const RunOutput run = platform::Run(options, 60s, data);
    EXPECT_EQ(run.Status(), 0);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings, megabytes of them,
    // on a failure; the two sizes are enough.
    EXPECT_TRUE(run.out == data) << run.out.size() << " bytes of " << data.size();
    EXPECT_EQ(run.err, "done\n");
}

// The same changes reach a program and a function run in a copy of this program; the copy
// gets the environment built before the fork, and this program's stays as it was.
TEST(Subprocess, TheEnvironmentChangesInOrder) {
    setenv("VANTOR_SUBPROCESS_KEPT", "mine", 1);
    setenv("VANTOR_SUBPROCESS_GONE", "there", 1);
    // Falls back to `otherwise` for a variable that is not set, as ${NAME-unset} does in the
    // script, so that both rounds build the same line.
    const auto value = [](const char* name, const char* otherwise) {
        const char* v = std::getenv(name);
        return std::string(v != nullptr ? v : otherwise);
    };
    for (const bool function : {false, true}) {
        SpawnOptions options =
            Shell("echo \"$VANTOR_SUBPROCESS_KEPT|${VANTOR_SUBPROCESS_GONE-unset}|"
                  "$VANTOR_SUBPROCESS_NEW|$VANTOR_SUBPROCESS_TWICE\"");
        // KEPT is already set, so "theirs" is ignored; GONE is removed; NEW is missing and gets
        // its value; the later of the two TWICE values wins. That gives "mine|unset|new|2".
        options.SetIfMissing("VANTOR_SUBPROCESS_KEPT", "theirs")
            .Unset("VANTOR_SUBPROCESS_GONE")
            .SetIfMissing("VANTOR_SUBPROCESS_NEW", "new")
            .Set("VANTOR_SUBPROCESS_TWICE", "1")
            .Set("VANTOR_SUBPROCESS_TWICE", "2");
        std::string out;
        if (function) {
            Subprocess child;
            ASSERT_TRUE(child
                            .Start(
                                [&value] {
                                    const std::string line =
                                        value("VANTOR_SUBPROCESS_KEPT", "") + "|" +
                                        value("VANTOR_SUBPROCESS_GONE", "unset") + "|" +
                                        value("VANTOR_SUBPROCESS_NEW", "") + "|" +
                                        value("VANTOR_SUBPROCESS_TWICE", "") + "\n";
                                    std::fputs(line.c_str(), stdout);
                                    return 0;
                                },
                                options)
                            .ok());
            out = child.Collect(30s).out;
        } else {
            out = platform::Run(options, 30s).out;
        }
        EXPECT_EQ(out, "mine|unset|new|2\n") << (function ? "function" : "program");
        // This program's own environment stays as it was.
        EXPECT_STREQ(std::getenv("VANTOR_SUBPROCESS_GONE"), "there");
        EXPECT_EQ(std::getenv("VANTOR_SUBPROCESS_NEW"), nullptr);
    }
    // The environment belongs to the whole test program, so the variables are removed before other
    // tests run.
    unsetenv("VANTOR_SUBPROCESS_KEPT");
    unsetenv("VANTOR_SUBPROCESS_GONE");
}

TEST(Subprocess, StreamsGoToFilesNullAndDescriptors) {
    const TempDir dir("vantor-subprocess");
    // The temporary stream is destroyed at the end of this statement, which writes the text out
    // and closes the file before a child opens it.
    std::ofstream(dir.File("in")) << "from a file\n";
    PipeEnd readEnd, writeEnd;
    ASSERT_TRUE(PipeEnd::Make(readEnd, writeEnd).ok());
    SpawnOptions options;
    options.argv = {"/bin/sh", "-c", "cat; echo to the descriptor >&2"};
    options.in = Stream::File(dir.File("in"));
    options.out = Stream::File(dir.File("out"));
    options.err = Stream::Descriptor(writeEnd.Descriptor());
    // Nobody reads the descriptor's pipe while this runs. That works because the 18 bytes of the
    // message fit in the pipe's buffer; a long output would block the child.
    EXPECT_EQ(platform::Run(options, 30s).Status(), 0);
    // A pipe reports its end once every write end is closed. With this program's own still open,
    // the last ReadWithin below would find nothing instead of the end.
    writeEnd.Close();
    EXPECT_EQ(Slurp(dir.File("out")), "from a file\n");
    char text[64];
    const PipeEnd::ReadResult r = readEnd.ReadWithin(text, sizeof text, 10s);
    ASSERT_EQ(r.got, PipeEnd::Got::Data);
    EXPECT_EQ(std::string(text, r.count), "to the descriptor\n");
    EXPECT_EQ(readEnd.ReadWithin(text, sizeof text, 10s).got, PipeEnd::Got::End);

    options.in = Stream::Null();
    options.out = Stream::Pipe();
    options.err = Stream::Null();
    EXPECT_EQ(platform::Run(options, 30s).out, "");
    options.in = Stream::File(dir.File("missing"));
    const RunOutput missing = platform::Run(options, 30s);
    // A stream that cannot be opened counts as a failed start, and the message names the file
    // rather than the program.
    EXPECT_EQ(missing.started.err, ENOENT);
    EXPECT_NE(missing.started.Text().find(dir.File("missing")), std::string::npos);
}

TEST(Subprocess, AProgramThatCannotStartFailsOrEndsAsAShellWould) {
    // Taken for its two output pipes; the command is replaced on the next line.
    SpawnOptions options = Shell("");
    options.argv = {"/no/such/program", "x"};
    const RunOutput failed = platform::Run(options, 30s);
    EXPECT_EQ(failed.started.err, ENOENT);
    EXPECT_EQ(failed.started.Text(), "start /no/such/program: No such file or directory");
    // There is no exit code to report when nothing was started, hence -1.
    EXPECT_EQ(failed.Status(), -1);

    // With a label the same failure takes another form: the start succeeds, and the child writes
    // the reason after the label and exits with 127, a shell's code for a command not found.
    options.label = "tester";
    const RunOutput ended = platform::Run(options, 30s);
    ASSERT_TRUE(ended.started.ok()) << ended.started.Text();
    EXPECT_EQ(ended.Status(), 127);
    EXPECT_EQ(ended.err, "tester: cannot start /no/such/program: No such file or directory\n");

    // A name without a "/" is looked up in the child's PATH.
    options.argv = {"echo", "found"};
    // The first folder does not exist, so the lookup has to go on to the next one instead of
    // giving up.
    options.Set("PATH", "/no/such/folder:/bin:/usr/bin");
    EXPECT_EQ(platform::Run(options, 30s).out, "found\n");
    options.Set("PATH", "/no/such/folder");
    EXPECT_EQ(platform::Run(options, 30s).err,
              "tester: cannot start echo: No such file or directory\n");
}

TEST(Subprocess, AFunctionRunsInACopyOfTheProgram) {
    int inThisProgram = 1;
    SpawnOptions options = Shell("");
    options.Set("VANTOR_SUBPROCESS_BODY", "seen");
    Subprocess child;
    ASSERT_TRUE(child
                    .Start(
                        [&inThisProgram] {
                            inThisProgram = 2; // The copy's own memory.
                            const char* value = std::getenv("VANTOR_SUBPROCESS_BODY");
                            // The text has neither a line feed nor a flush after it, so it may
                            // still be in stdout's buffer when the function returns; it arrives
                            // only if the copy flushes before it ends.
                            std::printf("%s", value != nullptr ? value : "unset");
                            return 7;
                        },
                        options)
                    .ok());
    const RunOutput run = child.Collect(30s);
    EXPECT_EQ(run.Status(), 7);
    EXPECT_EQ(run.out, "seen");
    EXPECT_EQ(inThisProgram, 1);
    EXPECT_EQ(std::getenv("VANTOR_SUBPROCESS_BODY"), nullptr);
}

TEST(Subprocess, TheEndSaysWhatTheChildUsed) {
    constexpr size_t Touched = 64u << 20;
    Subprocess child;
    ASSERT_TRUE(child
                    .Start(
                        [] {
                            // Filling the vector writes to all its pages, which makes them
                            // resident; memory that is merely reserved would not count towards the
                            // peak.
                            std::vector<char> memory(Touched, 1);
                            // Processor time of its own, at least a tenth of a second.
                            volatile unsigned sum = 0;
                            // std::clock counts processor time, not time passed, so the loop has
                            // to compute; a sleep would never end it.
                            while (std::clock() < CLOCKS_PER_SEC / 10)
                                sum = sum + memory[sum % Touched];
                            return 0;
                        },
                        Shell(""))
                    .ok());
    const ExitStatus ended = child.Wait();
    EXPECT_EQ(ended.Number(), 0);
    // 64 MiB is 65536 KiB. This is a lower bound because the copy's own code and data count as
    // well.
    EXPECT_GE(ended.peakRssKiB, static_cast<long>(Touched / 1024));
    EXPECT_GE(ended.cpuSeconds, 0.1);
}

TEST(Subprocess, WaitsAreBoundedAndSignalsEndTheChild) {
    Subprocess child;
    // exec puts sleep in the shell's place under the same process id, so the signal reaches sleep
    // itself and no second process is left holding the pipes.
    SpawnOptions options = Shell("exec sleep 60");
    ASSERT_TRUE(child.Start(options).ok());
    EXPECT_FALSE(child.Poll());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(child.WaitFor(100ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    ASSERT_TRUE(child.Signal(SIGTERM).ok());
    const std::optional<ExitStatus> ended = child.WaitFor(30s);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->signal, SIGTERM);
    EXPECT_EQ(ended->Text(), "killed by signal 15");
    // Once a child is collected its process id may go to another process, so a late signal must be
    // refused rather than sent.
    EXPECT_EQ(child.Signal(SIGTERM).err, ESRCH) << "the child has ended";

    // A run that outlasts its bound is killed, and says so.
    const RunOutput late = platform::Run(Shell("echo before; exec sleep 60"), 200ms);
    EXPECT_TRUE(late.timedOut());
    // A run stopped by its bound gives -1, not 128 plus the signal's number, which sets it apart
    // from a child killed by someone else.
    EXPECT_EQ(late.Status(), -1);
    EXPECT_EQ(late.out, "before\n");
}

TEST(Subprocess, KillsWhatItsGroupStartedAndCollectsOnDestruction) {
    std::string pid, grandchild;
    {
        Subprocess child;
        // $! is the background sleep's process id. The shell then becomes a sleep too, so parent
        // and grandchild both run until they are killed.
        SpawnOptions options = Shell("sleep 60 & echo $!; exec sleep 60");
        // The grandchild inherits the child's process group, so killing the group reaches it;
        // killing the child alone would leave it running.
        options.ownGroup = true;
        ASSERT_TRUE(child.Start(options).ok());
        pid = std::to_string(child.Pid());
        // Waiting for this line also makes sure that the grandchild exists before the checks below
        // look for it.
        const std::optional<std::string> line = child.ReadLine(30s);
        ASSERT_TRUE(line);
        grandchild = *line;
        EXPECT_FALSE(Gone(pid));
        EXPECT_FALSE(Gone(grandchild));
    }
    // The child was collected; the grandchild, killed with its group, is collected by
    // whoever adopted it.
    EXPECT_FALSE(std::filesystem::exists("/proc/" + pid));
    bool gone = false;
    for (const auto deadline = std::chrono::steady_clock::now() + 30s;
         !gone && std::chrono::steady_clock::now() < deadline;) {
        gone = Gone(grandchild);
        if (!gone) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(gone) << "the grandchild " << grandchild << " still runs";
}

TEST(Subprocess, OutputIsReadUntilTheChildEndsWhileAnotherProcessHoldsThePipe) {
    // The background sleep keeps a copy of the output pipe: the output never reaches its
    // end while it runs, but the child's end is seen at once.
    const RunOutput run = platform::Run(Shell("sleep 60 & echo $!"), 30s);
    EXPECT_FALSE(run.timedOut());
    EXPECT_EQ(run.Status(), 0);
    // An empty output would make size() - 1 below wrap around and leave kill without a process id.
    ASSERT_FALSE(run.out.empty());
    SpawnOptions stop;
    // Drops the line feed after the id, "4711\n" becoming "4711", and ends the sleep so that it
    // does not outlive the test.
    stop.argv = {"kill", run.out.substr(0, run.out.size() - 1)};
    EXPECT_EQ(platform::Run(stop, 30s).Status(), 0);
}

TEST(Subprocess, LinesAreReadOneByOne) {
    Subprocess child;
    SpawnOptions options = Shell("echo one; printf 'two\\nthree'; exec sleep 60");
    ASSERT_TRUE(child.Start(options).ok());
    EXPECT_EQ(child.ReadLine(30s), "one");
    EXPECT_EQ(child.ReadLine(30s), "two");
    EXPECT_EQ(child.ReadLine(100ms), std::nullopt) << "a line without its line feed";
    child.Kill();
    // The end of the output does not turn the unfinished "three" into a line. It stays held back,
    // and Collect below returns it without the lines already read.
    EXPECT_EQ(child.ReadLine(30s), std::nullopt);
    EXPECT_EQ(child.Collect(30s).out, "three");
}

TEST(PipeEnd, ReadsDataNothingAndTheEnd) {
    PipeEnd readEnd, writeEnd;
    ASSERT_TRUE(PipeEnd::Make(readEnd, writeEnd).ok());
    char text[16];
    // The pipe is empty but its write end is open, so the wait runs out with Nothing, which must
    // stay distinct from End.
    EXPECT_EQ(readEnd.ReadWithin(text, sizeof text, 20ms).got, PipeEnd::Got::Nothing);
    ASSERT_TRUE(writeEnd.WriteAll("abc", 3).ok());
    const PipeEnd::ReadResult r = readEnd.ReadWithin(text, sizeof text, 10s);
    ASSERT_EQ(r.got, PipeEnd::Got::Data);
    EXPECT_EQ(std::string(text, r.count), "abc");
    writeEnd.Close();
    EXPECT_EQ(readEnd.ReadWithin(text, sizeof text, 10s).got, PipeEnd::Got::End);
    // A closed end answers with an error of its own, EBADF, as the system does for a descriptor
    // that is not open.
    EXPECT_EQ(writeEnd.WriteAll("x", 1).err, EBADF);
    PipeEnd moved = std::move(readEnd);
    // What a move leaves behind is part of the type's contract.
    EXPECT_FALSE(readEnd.IsOpen()); // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(moved.IsOpen());
}

} // namespace
