#include "support/Assertions.h"

#include "platform/Process.h"
#include "platform/TaskSignals.h"
#include "support/DebugIO.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>

namespace Assertions {

namespace {
std::thread::id mainTask = std::this_thread::get_id();
} // namespace

void Init() { mainTask = std::this_thread::get_id(); }

void Term() {}

bool IsMainTask() { return std::this_thread::get_id() == mainTask; }

void Assert(bool condition, std::string_view message) {
    if (condition) return;
    if (IsMainTask()) {
        const std::string_view name = platform::ProgramName();
        std::fprintf(stderr, "Assertion %.*s: %.*s\n", static_cast<int>(name.size()), name.data(),
                     static_cast<int>(message.size()), message.data());
        DebugIO::DebugIOMsg("Assertion " + std::string(name), message, "Ok");
        throw AssertException();
    }
    DebugIO::DebugIOMsg("*Assert FAILED", message, "Ok");
    // This thread must not go on with a broken assumption: it parks for good, waiting
    // for the break.
    for (;;) {
        platform::Wait(platform::BreakSignal);
        std::this_thread::sleep_for(std::chrono::hours(1));
    }
}

void AssertWarn(bool condition, std::string_view message) {
    if (condition) return;
    DebugIO::DebugIOMsg(IsMainTask() ? "Assert FAILED" : "*Assert FAILED", message, "Ok");
}

bool IsAssertException() {
    const std::exception_ptr current = std::current_exception();
    if (!current) return false;
    try {
        std::rethrow_exception(current);
    } catch (const AssertException&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace Assertions
