// Idlebot's own steps, run inside the test program.

#include "idlebot/Idlebot.h"

#include "platform/PipeService.h"
#include "support/Assertions.h"
#include "support/Break.h"
#include "support/Lifecycle.h"
#include "support/ProgramArgs.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Service = platform::PipeService;

namespace {

class IdlebotTest : public testing::Test {
  protected:
    void SetUp() override {
        setenv("VANTOR_ANSWERS", "", 1);
        std::string pattern = std::filesystem::temp_directory_path() / "idlebot-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        setenv("VANTOR_PIPE_DIR", dir.c_str(), 1);
        Idlebot::InitPgm();
        Break::ClrBreak();
    }
    void TearDown() override {
        Idlebot::ShutDown();
        for (int32_t h : engine) Service::Close(h);
        Break::ClrBreak();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::string dir;
    std::vector<int32_t> engine;
};

// Runs GetArgs over the given argument items; returns the exit status of the little run.
int Args(std::vector<std::string> items) {
    static std::vector<std::string> storage;
    storage = std::move(items);
    storage.insert(storage.begin(), "idlebot");
    static std::vector<char*> argv;
    argv.clear();
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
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

TEST_F(IdlebotTest, ArgumentsFillTheNamesCutTo34) {
    EXPECT_EQ(Args({"-cp", "Beta", "-StatePipeName", "pipe:alpha"}), 0);
    EXPECT_EQ(std::string(Idlebot::CmdPipeName), "Beta");
    EXPECT_EQ(std::string(Idlebot::StatePipeName), "pipe:alpha");

    Idlebot::InitPgm();
    const std::string longName(40, 'q');
    EXPECT_EQ(Args({"-sp", longName}), 0);
    EXPECT_EQ(std::string(Idlebot::StatePipeName, Idlebot::PipeNameSize), longName.substr(0, 34));
    EXPECT_EQ(std::string(Idlebot::CmdPipeName), "");

    testing::internal::CaptureStderr();
    EXPECT_EQ(Args({"-cp"}), 1);
    EXPECT_EQ(Args({"loose", "value"}), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Bad CLI Params"), std::string::npos);
}

TEST_F(IdlebotTest, PipesOpenByTheirNamesWithoutThePrefix) {
    std::strcpy(Idlebot::StatePipeName, "pipe:alpha");
    std::strcpy(Idlebot::CmdPipeName, "Beta");
    engine.push_back(Service::Open("PIPE:BETA", Service::ModeOldFile)); // the engine reads moves
    Idlebot::InitPipes();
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
    Service::SetOpenBound(30);
    testing::internal::CaptureStderr();
    EXPECT_THROW(Idlebot::InitPipes(), Assertions::AssertException);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("OpenPipe for write FAIL"),
              std::string::npos);
    Service::SetOpenBound(3000);
    EXPECT_NE(Idlebot::StatePipe.pipe, nullptr); // Closed by the shut-down.
    Idlebot::ShutDown();
    EXPECT_EQ(Idlebot::StatePipe.pipe, nullptr);
}

TEST_F(IdlebotTest, BreakAtTheTopOfTheLoopEndsQuietly) {
    Break::SetBreak();
    Idlebot::PlayMatch(); // Would wait for a state message without the break.
    EXPECT_EQ(Idlebot::TurnNumber, 0);
}

} // namespace
