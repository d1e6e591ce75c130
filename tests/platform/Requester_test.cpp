#include "platform/Requester.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::vector<std::string> pause = {"Cont", "Halt", "Off"};

void Script(const char* labels) {
    if (labels == nullptr)
        unsetenv("VANTOR_ANSWERS");
    else
        setenv("VANTOR_ANSWERS", labels, 1);
    platform::ResetScriptedAnswers();
}

TEST(Requester, ScriptedAnswers) {
    struct Case {
        const char* labels;
        std::vector<size_t> answers; // For successive "Cont|Halt|Off" requesters.
    } cases[] = {
        {"cont,HALT,Off", {0, 1, 2, 2, 2}},
        {"bogus,halt", {2, 1, 2}},
        {"", {2, 2}},
        {",Cont", {2, 0, 2}},
        {"Cont,", {0, 2, 2}},
    };
    for (const Case& c : cases) {
        Script(c.labels);
        testing::internal::CaptureStderr();
        for (size_t i = 0; i < c.answers.size(); ++i)
            EXPECT_EQ(platform::ShowRequester("T", "x", pause), c.answers[i])
                << c.labels << " #" << i;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.substr(0, 28), "[T] x [Cont|Halt|Off] -> " + pause[c.answers[0]].substr(0, 3))
            << err;
    }
    Script("x");
    const std::vector<std::string> none;
    EXPECT_EQ(platform::ShowRequester("T", "x", none), 0u);
}

// Runs a requester in a child whose standard input is `stdinFile` (a terminal when
// null) and whose environment names no display; exits with the chosen index.
void RequesterInChild(bool terminal, const char* typed) {
    Script(nullptr);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (terminal) {
        int master = -1, slave = -1;
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) std::_Exit(100);
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDERR_FILENO);
        if (write(master, typed, std::string(typed).size()) < 0) std::_Exit(101);
    } else {
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
    }
    std::_Exit(static_cast<int>(platform::ShowRequester("Assertion Vantorscope", "a\nb", pause)));
}

TEST(RequesterDeathTest, NobodyToAskWritesOneLineAndTakesTheRightmost) {
    EXPECT_EXIT(RequesterInChild(false, ""), testing::ExitedWithCode(2),
                "^\\[Assertion Vantorscope\\] a b \\[Cont\\|Halt\\|Off\\] -> Off\n$");
}

TEST(RequesterDeathTest, ATerminalIsAsked) {
    // A number, a label in any case, nonsense that is asked again, and the end of input.
    EXPECT_EXIT(RequesterInChild(true, "2\n"), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(RequesterInChild(true, "cont\n"), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(RequesterInChild(true, "7\nx\n3\n"), testing::ExitedWithCode(2), "");
    EXPECT_EXIT(RequesterInChild(true, "\x04"), testing::ExitedWithCode(2), "");
}

TEST(RequesterDeathTest, ALongTypedLineIsOneAnswer) {
    // A line longer than a read of the terminal is one answer, however it falls into
    // reads: nonsense that ends in a button number chooses nothing, and is asked again.
    for (const std::size_t length : {254u, 255u, 256u, 510u, 600u}) {
        const std::string typed = std::string(length, 'x') + "2\n3\n";
        EXPECT_EXIT(RequesterInChild(true, typed.c_str()), testing::ExitedWithCode(2), "")
            << length << " characters before the 2";
    }
}

} // namespace
