#include "support/Lifecycle.h"

#include "platform/Process.h"
#include "support/Assertions.h"

#include <cstdio>
#include <exception>
#include <vector>

namespace Lifecycle {

namespace {

enum class State { NotStarted, Started, Terminated };

struct Entry {
    Module module;
    State state;
};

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

int Run(int argc, char** argv, std::initializer_list<Module> modules, int (*body)()) {
    platform::SetArguments(argc, argv);
    std::vector<Entry> entries;
    for (const Module& m : modules) entries.push_back({m, State::NotStarted});

    int status = Guarded([&] {
        for (Entry& e : entries) {
            e.state = State::Started; // A failing start still gets its termination step.
            if (e.module.init != nullptr) e.module.init();
        }
        return body();
    });

    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->state != State::Started) continue;
        it->state = State::Terminated;
        terminated.push_back(it->module.name);
        if (it->module.term == nullptr) continue;
        const int termStatus = Guarded([&] {
            it->module.term();
            return 0;
        });
        if (status == 0) status = termStatus;
    }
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
