#pragma once
// A private pipe directory per test, so that tests running side by side never meet.

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

class PipeDirTest : public testing::Test {
  protected:
    void SetUp() override {
        // Requesters answer at once with their rightmost button and leave a line on stderr.
        setenv("VANTOR_ANSWERS", "", 1);
        std::string pattern = std::filesystem::temp_directory_path() / "pipetest-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        setenv("VANTOR_PIPE_DIR", dir.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::string dir;
};
