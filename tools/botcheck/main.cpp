// botcheck: runs a player program against a test engine and reports whether it kept the
// engine contract (see --help).

#include "tools/botcheck/Engine.h"

#include <csignal>

int main(int argc, char** argv) {
    // The engine reports a player that went away; it never dies of a broken pipe itself.
    std::signal(SIGPIPE, SIG_IGN);
    return Botcheck::Main(argc, argv);
}
