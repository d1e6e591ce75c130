// botcheck: runs a player program against a test engine and reports whether it kept the
// engine contract (see --help).

#include "platform/ProgramVersion.h"
#include "tools/botcheck/Engine.h"

#include <csignal>

int main(int argc, char** argv) {
    if (platform::AnswerVersion(argc, argv)) return 0;
    // The engine reports a player that went away; it never dies of a broken pipe itself.
    std::signal(SIGPIPE, SIG_IGN);
    return Botcheck::Main(argc, argv);
}
