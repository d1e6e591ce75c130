/*
 * Checks that a Ctrl-C, raised here as SIGINT, sets a flag that stays set through repeated
 * TstBreak calls until ClrBreak, and that SetBreak sets the same flag.
 */
#include "support/Break.h"

#include <csignal>
#include <gtest/gtest.h>

namespace {

TEST(Break, ACtrlCStaysSetUntilCleared) {
    Break::Init();
    Break::ClrBreak();
    EXPECT_FALSE(Break::TstBreak());
    ASSERT_EQ(std::raise(SIGINT), 0); // Without the handler this would end the test.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Break::TstBreak());
    Break::ClrBreak();
    EXPECT_FALSE(Break::TstBreak());
    Break::SetBreak();
    EXPECT_TRUE(Break::TstBreak());
    EXPECT_TRUE(Break::TstBreak());
    Break::ClrBreak();
    EXPECT_FALSE(Break::TstBreak());
}

} // namespace
