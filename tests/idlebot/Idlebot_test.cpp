// Idlebot's own steps, run inside the test program.

#include "idlebot/Idlebot.h"

#include "platform/PipeService.h"
#include "support/Assertions.h"
#include "support/Break.h"
#include "support/Lifecycle.h"
#include "support/ProgramArgs.h"
#include "support/Str0.h"
#include "tests/support/PipeDirTest.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Service = platform::PipeService;

namespace {

// Idlebot keeps its names, pipes and turn counter in namespace-wide state, so each test starts by
// resetting them with InitPgm and clearing the break flag.
class IdlebotTest : public PipeDirTest {
  protected:
    void SetUp() override {
        PipeDirTest::SetUp();
        Idlebot::InitPgm();
        Break::ClrBreak();
    }
    void TearDown() override {
        // Idlebot's own pipe ends are closed first, then the ends the test opened in the engine's
        // role.
        Idlebot::ShutDown();
        for (int32_t h : engine) Service::Close(h);
        Break::ClrBreak();
    }
    // Handles opened by a test in place of the engine; putting them here gets them closed even
    // when an assertion ends the test early.
    std::vector<int32_t> engine;
};

// Runs GetArgs over the given argument items; returns the exit status of the little run.
int Args(std::vector<std::string> items) {
    // Both vectors are static so that the argument pointers stay valid after the call returns,
    // until the next call replaces them.
    static std::vector<std::string> storage;
    storage = std::move(items);
    storage.insert(storage.begin(), "idlebot");
    static std::vector<char*> argv;
    argv.clear();
    // The pointers are taken after the program name has been inserted, since inserting moves the
    // strings and would leave earlier pointers dangling.
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    // The null entry ends argv but is not counted in the argument count. A refusal inside GetArgs
    // comes back as status 1 in place of the 0 returned by the body.
    return Lifecycle::Run(static_cast<int>(storage.size()), argv.data(),
                          {{"Assertions", Assertions::Init, Assertions::Term},
                           {"ProgramArgs", ProgramArgs::Init, ProgramArgs::Term}},
                          [] {
                              Idlebot::GetArgs();
                              return 0;
                          });
}

TEST_F(IdlebotTest, StartsIdle) {
    EXPECT_EQ(Idlebot::TurnNumber, 0);
    EXPECT_EQ(Idlebot::StatePipe.pipe, PipeIO::InvalidPipe());
    EXPECT_EQ(Idlebot::CmdPipe.pipe, PipeIO::InvalidPipe());
    EXPECT_EQ(Idlebot::SledTurn, 0.0f);
    EXPECT_EQ(Idlebot::Bump2Accel.y, 0.0f);
    EXPECT_STREQ(Idlebot::VersionText, "$VER: Idlebot 0.0 (17.1.2011)");
}

TEST_F(IdlebotTest, ArgumentsFillTheNames) {
    EXPECT_EQ(Args({"-cp", "Beta", "-StatePipeName", "pipe:alpha"}), 0);
    EXPECT_EQ(std::string(Idlebot::CmdPipeName), "Beta");
    EXPECT_EQ(std::string(Idlebot::StatePipeName), "pipe:alpha");

    // Resetting clears both names, so the empty command name below shows that -sp alone leaves the
    // other one untouched.
    Idlebot::InitPgm();
    EXPECT_EQ(Args({"-sp", "x"}), 0);
    EXPECT_EQ(std::string(Idlebot::CmdPipeName), "");

    testing::internal::CaptureStderr();
    // A keyword without its value and a word that is no keyword are both refused.
    EXPECT_EQ(Args({"-cp"}), 1);
    EXPECT_EQ(Args({"loose", "value"}), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Bad CLI Params"), std::string::npos);
}

// A name fits when it has at most 34 characters without its prefix; a longer one is refused
// at once with its message and never cut.
TEST_F(IdlebotTest, NamesAreMeasuredWithoutTheirPrefix) {
    // Upper, lower and mixed case prefixes are all left out of the measure, but just one of them
    // is: "PIPE:PIPE:" with 30 letters counts as 5 + 30 = 35 and is refused.
    struct Case {
        std::string given;
        bool fits;
    };
    const std::string name32 = "m" + std::string(30, 'x') + "7";
    const Case cases[] = {
        {name32, true},
        {"PIPE:" + name32, true},
        {"pipe:" + name32, true},
        {std::string(34, 'q'), true},
        {"Pipe:" + std::string(34, 'q'), true},
        {std::string(35, 'q'), false},
        {"PIPE:" + std::string(35, 'q'), false},
        {"PIPE:PIPE:" + std::string(30, 'q'), false},
        {std::string(200, 'q'), false},
    };
    for (const Case& c : cases) {
        for (const bool state : {false, true}) {
            // Clearing the names on each pass makes the empty result meaningful: a refused name
            // was not stored, rather than left over from the pass before.
            Idlebot::InitPgm();
            const char* keyword = state ? "-sp" : "-cp";
            const std::string message = state ? "StatePipeName too long" : "CmdPipeName too long";
            testing::internal::CaptureStderr();
            const int status = Args({keyword, c.given});
            const std::string err = testing::internal::GetCapturedStderr();
            // A name that fills the field has no terminator: read it within the field.
            const std::string stored(
                Str0::StrView(state ? Idlebot::StatePipeName : Idlebot::CmdPipeName));
            if (c.fits) {
                EXPECT_EQ(status, 0) << keyword << " " << c.given << ": " << err;
                EXPECT_EQ(stored, c.given) << keyword;
            } else {
                EXPECT_EQ(status, 1) << keyword << " " << c.given;
                EXPECT_NE(err.find(message), std::string::npos)
                    << keyword << " " << c.given << ": " << err;
                EXPECT_EQ(stored, "") << keyword;
            }
        }
    }
}

// The engine's contract allows names of 32 characters; given with the prefix, both pipes
// open by their whole names.
TEST_F(IdlebotTest, APrefixedNameOf32CharactersOpensItsPipe) {
    const std::string state = "s" + std::string(30, 'x') + "1";
    const std::string cmd = "c" + std::string(30, 'x') + "2";
    ASSERT_EQ(Args({"-cp", "PIPE:" + cmd, "-sp", "PIPE:" + state}), 0);
    std::string upper = "PIPE:" + cmd;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // The command pipe is opened for writing and needs a reader already there, so this must come
    // before InitPipes. The upper-case name reaches the same pipe.
    engine.push_back(Service::Open(upper.c_str(), Service::ModeOldFile)); // the engine reads moves
    Service::SetOpenBound(500);
    Idlebot::InitPipes();
    // The bound belongs to the service and not to one pipe, so it is raised again after the
    // opening.
    Service::SetOpenBound(3000);
    EXPECT_EQ(std::string(Idlebot::StatePipe.name), state);
    EXPECT_EQ(std::string(Idlebot::CmdPipe.name), cmd);
    ASSERT_NE(Idlebot::CmdPipe.pipe, nullptr);
    EXPECT_EQ(std::string(Idlebot::CmdPipe.pipe->Name), upper);
}

// A name that got into the program's state some other way is refused by the pipe set-up too.
TEST_F(IdlebotTest, PipeSetUpRefusesANameThatDoesNotFit) {
    // Writing the field directly skips the length check in GetArgs. The state name is refused
    // before its pipe is opened, so the missing reader for "c" plays no part.
    const std::string tooLong(Idlebot::GivenNameSize, 'q');
    // The field is filled to its end with no terminator, on purpose.
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
    std::memcpy(Idlebot::StatePipeName, tooLong.data(), tooLong.size());
    std::strcpy(Idlebot::CmdPipeName, "c");
    testing::internal::CaptureStderr();
    EXPECT_THROW(Idlebot::InitPipes(), Assertions::AssertException);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("StatePipeName too long"),
              std::string::npos);
    EXPECT_EQ(Idlebot::StatePipe.pipe, nullptr);
}

TEST_F(IdlebotTest, PipesOpenByTheirNamesWithoutThePrefix) {
    std::strcpy(Idlebot::StatePipeName, "pipe:alpha");
    std::strcpy(Idlebot::CmdPipeName, "Beta");
    engine.push_back(Service::Open("PIPE:BETA", Service::ModeOldFile)); // the engine reads moves
    Idlebot::InitPipes();
    // The pipe record keeps the name without its prefix and in the case given, while the program's
    // own state name is rewritten with prefix and capitals. The state pipe is opened with "/8192"
    // added, the command pipe without a suffix.
    EXPECT_STREQ(Idlebot::StatePipe.name, "alpha");
    EXPECT_STREQ(Idlebot::CmdPipe.name, "Beta");
    EXPECT_STREQ(Idlebot::StatePipeName, "PIPE:ALPHA");
    ASSERT_NE(Idlebot::StatePipe.pipe, nullptr);
    EXPECT_STREQ(Idlebot::StatePipe.pipe->Name, "PIPE:ALPHA/8192");
    EXPECT_EQ(Idlebot::StatePipe.pipe->Timeout, 200);
    ASSERT_NE(Idlebot::CmdPipe.pipe, nullptr);
    EXPECT_STREQ(Idlebot::CmdPipe.pipe->Name, "PIPE:BETA");
    Idlebot::ShutDown();
    EXPECT_EQ(Idlebot::StatePipe.pipe, PipeIO::InvalidPipe());
    EXPECT_EQ(Idlebot::CmdPipe.pipe, PipeIO::InvalidPipe());
}

TEST_F(IdlebotTest, CommandPipeWithoutReaderFailsAfterTheStatePipeOpened) {
    std::strcpy(Idlebot::StatePipeName, "s");
    std::strcpy(Idlebot::CmdPipeName, "c");
    // No reader is opened for the command pipe, so the opening must run into its bound; 30 keeps
    // that wait short.
    Service::SetOpenBound(30);
    testing::internal::CaptureStderr();
    EXPECT_THROW(Idlebot::InitPipes(), Assertions::AssertException);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("OpenPipe for write FAIL"),
              std::string::npos);
    Service::SetOpenBound(3000);
    // The state pipe is opened first and the exception does not undo it, so ShutDown has to work
    // after a set-up that got only halfway.
    EXPECT_NE(Idlebot::StatePipe.pipe, nullptr); // Closed by the shut-down.
    Idlebot::ShutDown();
    EXPECT_EQ(Idlebot::StatePipe.pipe, nullptr);
}

TEST_F(IdlebotTest, BreakAtTheTopOfTheLoopEndsQuietly) {
    // The flag is set before the loop starts, so PlayMatch must test it ahead of its first read.
    // No pipes are open here, and the turn number stays 0.
    Break::SetBreak();
    Idlebot::PlayMatch(); // Would wait for a state message without the break.
    EXPECT_EQ(Idlebot::TurnNumber, 0);
}

} // namespace
