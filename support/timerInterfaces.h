#pragma once
// Opens the timer service when the program starts, with a request of its own, and holds
// the service's function interface for the program's life. When the service cannot be
// had, a requester says so and the program halts.

#include "platform/TimerService.h"

namespace timerInterfaces {

// Opens the service on unit 1. On failure shows the requester "timerInterfaces" with
// "Unable to open Device. Will HALT" or "Unable to open Interface. Will HALT" and halts
// (platform::ProgramExit with status 1).
void Init();
// Releases the interface and closes the service.
void Term();

// The service's functions while the module is started, else null.
const platform::TimerInterface* ITimer();

} // namespace timerInterfaces
