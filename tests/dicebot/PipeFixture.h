#pragma once
// A private pipe directory per test program, and the engine's end of a pipe opened straight
// through the pipe service.

#include "platform/PipeService.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace dicebot_test {

// Points the pipe service at a fresh directory, once per process; the directory goes with
// everything in it when the process ends.
inline const std::string& PipeDir() {
    static const TempDir dir("dicebot-test");
    static const bool pointed = setenv("VANTOR_PIPE_DIR", dir.Path().c_str(), 1) == 0;
    EXPECT_TRUE(pointed);
    return dir.Path();
}

// A death-test pattern for output that begins with `message` and a line feed.
inline std::string Report(std::string_view message) {
    std::string pattern = "^";
    for (const char c : message) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) pattern += '\\';
        pattern += c;
    }
    return pattern + "\n";
}

// The engine's side of one pipe.
class EngineEnd {
  public:
    EngineEnd() = default;
    EngineEnd(const EngineEnd&) = delete;
    EngineEnd& operator=(const EngineEnd&) = delete;
    ~EngineEnd() { Close(); }

    void OpenForWriting(const char* path) {
        handle_ = platform::PipeService::Open(path, platform::PipeService::ModeNewFile);
        ASSERT_NE(handle_, 0) << path;
    }
    void OpenForReading(const char* path) {
        handle_ = platform::PipeService::Open(path, platform::PipeService::ModeOldFile);
        ASSERT_NE(handle_, 0) << path;
    }
    void Write(std::string_view text) {
        ASSERT_EQ(
            platform::PipeService::Write(handle_, text.data(), static_cast<int32_t>(text.size())),
            static_cast<int32_t>(text.size()));
    }
    // Everything that is waiting, without blocking for more than a moment per read.
    std::string ReadWaiting() {
        std::string got;
        char buffer[4096];
        while (platform::PipeService::WaitForChar(handle_, 100000) != 0) {
            const int32_t n = platform::PipeService::Read(handle_, buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }
    void Close() {
        if (handle_ != 0) platform::PipeService::Close(handle_);
        handle_ = 0;
    }

  private:
    platform::PipeService::Handle handle_ = 0;
};

} // namespace dicebot_test
