/*
 * A program or test runs its modules through a Scope, which enters each module in a list, starts
 * it, and later walks the list backwards to end it. Guarded turns exceptions into exit statuses,
 * so one failing end step doesn't keep the others from running. The names of ended modules gather
 * in one process-wide list shared by all scopes.
 */
#include "support/Lifecycle.h"

#include "platform/Process.h"
#include "support/Assertions.h"

#include <cstdio>
#include <exception>
#include <string>

namespace Lifecycle {

namespace {

// Only the pointers are stored and the list is never cleared, so module names must outlive their
// scope; string literals do.
std::vector<const char*> terminated;

void Report(const char* what) {
    const std::string_view name = platform::ProgramName();
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(name.size()), name.data(), what);
}

// Runs `step`, turning whatever it throws into an exit status.
template <typename Step>
int Guarded(Step step) {
    try {
        return step();
    } catch (const platform::ProgramExit& exit) {
        return exit.status;
    } catch (const Assertions::AssertException&) {
        return 1; // The requester has already told the user.
    } catch (const std::exception& e) {
        Report((std::string("unhandled exception: ") + e.what()).c_str());
        return 1;
    } catch (...) {
        Report("unhandled exception");
        return 1;
    }
}

} // namespace

ModuleList Join(std::initializer_list<std::span<const Module>> parts) {
    ModuleList joined;
    for (const std::span<const Module> part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

Scope::Scope(const ModuleList& modules) {
    try {
        Start(modules);
    } catch (...) {
        // The destructor doesn't run for an object whose constructor throws, so the started
        // modules must be ended here. If the second of three starts fails, the second and then the
        // first are ended.
        End();
        throw;
    }
}

Scope::~Scope() {
    End();
}

void Scope::Start(const ModuleList& modules) {
    entries_.reserve(modules.size());
    for (const Module& m : modules) {
        entries_.push_back({m, false});
        if (m.init != nullptr) m.init();
    }
}

int Scope::End() {
    int status = 0;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->ended) continue;
        // Marked before the step runs, so a further End, such as the destructor's after Run has
        // called it, skips this module.
        it->ended = true;
        // The name is recorded even when the module has no end step or its step then fails.
        terminated.push_back(it->module.name);
        if (it->module.term == nullptr) continue;
        const int termStatus = Guarded([&] {
            it->module.term();
            return 0;
        });
        // The first failure decides the status; later ones are still reported by Guarded where it
        // does so.
        if (status == 0) status = termStatus;
    }
    return status;
}

int Run(int argc, char** argv, const ModuleList& modules, int (*body)()) {
    platform::SetArguments(argc, argv);
    Scope scope;
    int status = Guarded([&] {
        // Starting inside Guarded gives a failed start an exit status like a failed body, and the
        // body is then skipped.
        scope.Start(modules);
        return body();
    });
    // The body's failure has been reported before any end step runs.
    const int endStatus = scope.End();
    // An end step's failure counts only if the body gave 0, so it cannot hide an earlier status.
    if (status == 0) status = endStatus;
    // Flushed after the end steps, so that their output is written too.
    std::fflush(stdout);
    return status;
}

std::size_t TerminatedCount() {
    return terminated.size();
}
const char* TerminatedName(std::size_t index) {
    return index < terminated.size() ? terminated[index] : nullptr;
}

} // namespace Lifecycle
