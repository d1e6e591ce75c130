#pragma once
// A private pipe directory for each test, so that tests running side by side never meet.
// It goes with everything in it when the test ends, also when a check fails.

#include "tests/support/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

class PipeDirTest : public testing::Test {
  protected:
    void SetUp() override {
        // Requesters answer at once with their rightmost button and leave a line on stderr.
        setenv("VANTOR_ANSWERS", "", 1);
        ASSERT_FALSE(folder_.Path().empty());
        dir = folder_.Path();
        setenv("VANTOR_PIPE_DIR", dir.c_str(), 1);
    }
    std::string dir;

  private:
    const TempDir folder_{"pipetest"};
};
