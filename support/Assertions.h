#pragma once
// The failure mechanism: a false assertion tells the user and ends the program through
// the assertion exception, which the lifecycle turns into an orderly stop.

#include <stdexcept>
#include <string_view>

namespace Assertions {

class AssertException : public std::runtime_error {
  public:
    AssertException() : std::runtime_error("Assert FALSE") {}
};

void Init();
void Term();

// Ends a path that cannot go on. On the main thread: the line
// "Assertion <program>: <message>" on the error output, so that an unattended run leaves
// a trace, the requester "Assertion <program>" with `message` and "Ok", then
// AssertException. On any other thread: the line "*Assertion <program>: <message>", the
// requester "*Assert FAILED", then the thread parks for good (a break does not release
// it), so that it cannot go on with a broken assumption.
[[noreturn]] void Fail(std::string_view message);
// Nothing if `condition` holds, otherwise Fail(message). Inline, so that the holding case
// costs a test and no call (readers assert every number).
inline void Assert(bool condition, std::string_view message) {
    if (!condition) [[unlikely]]
        Fail(message);
}

// Like Assert, but carries on after the requester ("Assert FAILED").
void AssertWarn(bool condition, std::string_view message);

// True while an exception raised by Assert is being handled.
bool IsAssertException();

// True on the thread that ran Init (the main task).
bool IsMainTask();

// How many threads are parked after a failed assertion (for diagnostics and tests).
int ParkedCount();

} // namespace Assertions
