#pragma once
// The program lifecycle: modules start in dependency order before the main body, and
// at every end of the program (normal return, assertion failure, halt, an exception
// nothing handles, an early exit) the termination steps of exactly the started modules
// run once each, in reverse order. Tests and benchmarks start their modules with a
// Scope, which ends them the same way when it goes.

#include <cstddef>
#include <initializer_list>
#include <span>
#include <vector>

namespace Lifecycle {

struct Module {
    const char* name;
    void (*init)(); // May be null.
    void (*term)(); // May be null.
};

// Modules in start order. Each layer and program declares its list once
// (SupportModules, GraphicsModules, ViewerModules, the programs' main.cpp).
using ModuleList = std::vector<Module>;

// The lists one after another: a program's list is the lists of what it builds on, then
// its own modules.
ModuleList Join(std::initializer_list<std::span<const Module>> parts);

// Runs a whole program and returns its exit status: the body's result after a normal
// end, the status of a platform::ProgramExit, 1 after an assertion failure or an
// unhandled exception. `modules` are listed in initialisation order.
int Run(int argc, char** argv, const ModuleList& modules, int (*body)());

// Starts the given modules in order and, when it goes (a normal end, an early return,
// an exception), ends exactly the started ones in reverse order. When a start throws,
// the modules started so far, the failing one included, end before the exception leaves
// the constructor. An exception from an end step is reported on the error output and
// does not stop the other end steps.
class Scope {
  public:
    explicit Scope(const ModuleList& modules);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    struct Entry {
        Module module;
        bool ended;
    };

    Scope() = default;
    // Starts the modules in order; a module is entered before its start step runs, so
    // that a failing start still gets its end step.
    void Start(const ModuleList& modules);
    // Ends the entered modules in reverse order, each once. Returns 0, or the exit status
    // of the first end step that failed.
    int End();

    friend int Run(int argc, char** argv, const ModuleList& modules, int (*body)());

    std::vector<Entry> entries_;
};

// Names of the modules whose termination step has run, in the order they ran; kept
// for the program's diagnostics and tests.
std::size_t TerminatedCount();
const char* TerminatedName(std::size_t index);

} // namespace Lifecycle
