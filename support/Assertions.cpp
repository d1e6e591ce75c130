#include "support/Assertions.h"

#include "platform/Process.h"
#include "support/DebugIO.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>

namespace Assertions {

namespace {
std::thread::id mainTask = std::this_thread::get_id();
std::atomic<int> parked{0};

void WriteTrace(std::string_view prefix, std::string_view message) {
    const std::string_view name = platform::ProgramName();
    std::fprintf(stderr, "%.*sAssertion %.*s: %.*s\n", static_cast<int>(prefix.size()),
                 prefix.data(), static_cast<int>(name.size()), name.data(),
                 static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
}
} // namespace

void Init() {
    mainTask = std::this_thread::get_id();
}

void Term() {}

bool IsMainTask() {
    return std::this_thread::get_id() == mainTask;
}

void Fail(std::string_view message) {
    if (IsMainTask()) {
        WriteTrace("", message);
        DebugIO::DebugIOMsg("Assertion " + std::string(platform::ProgramName()), message, "Ok");
        throw AssertException();
    }
    WriteTrace("*", message);
    DebugIO::DebugIOMsg("*Assert FAILED", message, "Ok");
    ++parked;
    // The thread stays parked, also after a break: the main thread polls the break and
    // ends the program. It does not wait in platform::Wait, which would run the display's
    // wait hook on this thread.
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

int ParkedCount() {
    return parked;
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
