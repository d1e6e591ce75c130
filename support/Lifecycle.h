#pragma once
// The program lifecycle: modules start in dependency order before the main body, and
// at every end of the program (normal return, assertion failure, halt, an exception
// nothing handles, an early exit) the termination steps of exactly the started modules
// run once each, in reverse order.

#include <cstddef>
#include <initializer_list>

namespace Lifecycle {

struct Module {
    const char* name;
    void (*init)(); // May be null.
    void (*term)(); // May be null.
};

// Runs a whole program and returns its exit status: the body's result after a normal
// end, the status of a platform::ProgramExit, 1 after an assertion failure or an
// unhandled exception. `modules` are listed in initialisation order.
int Run(int argc, char** argv, std::initializer_list<Module> modules, int (*body)());

// Names of the modules whose termination step has run, in the order they ran; kept
// for the program's diagnostics and tests.
std::size_t TerminatedCount();
const char* TerminatedName(std::size_t index);

} // namespace Lifecycle
