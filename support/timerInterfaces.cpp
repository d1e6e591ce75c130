/*
 * Holds one timer request and the interface obtained through it, from Init to Term. Init opens the
 * service before it asks for the interface, Term releases them in reverse, and ITimer hands out
 * the shared pointer.
 */
#include "support/timerInterfaces.h"

#include "platform/Process.h"
#include "support/DebugIO.h"

namespace timerInterfaces {

namespace {

platform::TimerRequest* request = nullptr;
const platform::TimerInterface* timerInterface = nullptr;

[[noreturn]] void Halt(const char* text) {
    DebugIO::DebugIOMsg("timerInterfaces", text, "Ok");
    throw platform::ProgramExit{1};
}

} // namespace

void Init() {
    request = platform::CreateTimerRequest(nullptr);
    if (platform::OpenTimerService(platform::UnitVBlank, request) != 0) {
        // Halt throws, so the request is deleted and cleared before it; a later Term then finds
        // nothing to release.
        platform::DeleteTimerRequest(request);
        request = nullptr;
        Halt("Unable to open Device. Will HALT");
    }
    timerInterface = platform::ObtainTimerInterface(request);
    if (timerInterface == nullptr) {
        platform::CloseTimerService(request);
        platform::DeleteTimerRequest(request);
        request = nullptr;
        Halt("Unable to open Interface. Will HALT");
    }
}

void Term() {
    // The interface goes first, since it was obtained through the request that is closed below.
    if (timerInterface != nullptr) platform::ReleaseTimerInterface(timerInterface);
    timerInterface = nullptr;
    if (request != nullptr) {
        platform::CloseTimerService(request);
        platform::DeleteTimerRequest(request);
    }
    request = nullptr;
}

const platform::TimerInterface* ITimer() {
    return timerInterface;
}

} // namespace timerInterfaces
